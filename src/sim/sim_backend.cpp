/*
 * Simulates a hidraw-style bus inside the process. SimBackend::Plug parses the firmware's report
 * descriptor and gives it the lowest free node number. It publishes one path per collection, wakes
 * the change watcher, and hands the firmware a SinkProxy. Input reports flow from the firmware
 * through SinkProxy to SimNode::Deliver, which stamps each with its frame time and queues it on
 * every open HandleState; SimDevice reads pop from that queue. Writes wait out a frame, or a
 * stall, and then reach SimFirmware::OnOutputReport under the node's firmwareMutex. Unplug removes
 * the node from the map first, then wakes and fails every handle, and only then calls OnUnplugged.
 */
#include "sim/sim_backend.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <utility>

#include "hid/hid_path.h"
#include "hid/report_descriptor.h"
#include "platform/stop_event.h"

namespace sim {

namespace {

using Clock = std::chrono::steady_clock;

// Like a hidraw file descriptor (a ring of 64 slots, one always free), a
// handle keeps at most this many unread reports; a report that finds the
// ring full is dropped, not the oldest one.
constexpr size_t kMaxQueuedReports = 63;
constexpr size_t kMaxReport = 4096;
// ParseNodeNumber accepts only this prefix followed by digits, so every path's node part must take
// this form.
constexpr const char* kNodePrefix = "/dev/hidraw";

struct QueuedReport {
    std::vector<uint8_t> bytes;
    // The frame time at which a reader may first see the report; until then it stays queued but
    // invisible.
    Clock::time_point availableAt;
    int collection;  // the one that declares its report id
};

// The state of one open handle that the node's delivery side shares.
struct HandleState {
    explicit HandleState(int c) : collection(c) {}
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<QueuedReport> queue;
    // Cancel bumps this; a read or write remembers the value it started with and fails once it
    // changes, while later calls go on normally.
    uint64_t generation = 0;
    // Set only by Shutdown, and never cleared: Deliver stops queuing and every later read fails.
    bool shutdown = false;
    bool unplugged = false;
    const int collection;
};

// The bus moves reports on fixed frame boundaries (one report per
// direction per frame, like an interrupt endpoint polled every `micros`).
// Waiting for an absolute boundary keeps a timer's lateness from adding up
// over a transfer of many reports.
Clock::time_point NextFrame(Clock::time_point now, uint32_t micros) {
    // With latency off, a report is available at once and a write does not wait.
    if (micros == 0) {
        return now;
    }
    // The grid is anchored at the first call made with a nonzero period, so all nodes and handles
    // share the same boundaries.
    static const Clock::time_point epoch = Clock::now();
    const auto period = std::chrono::microseconds(micros);
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - epoch);
    // Always strictly after `now`: with a 1000 µs period and 2500 µs elapsed, 2500/1000 = 2 gives
    // epoch + 3000 µs; exactly 3000 µs elapsed gives 4000 µs.
    return epoch + (elapsed / period + 1) * period;
}

// One plugged interface.
class SimNode : public InputSink {
  public:
    SimNode(std::shared_ptr<SimFirmware> fw, std::vector<uint8_t> descriptor,
            std::vector<hid::ReportDescriptorInfo> collections,
            std::shared_ptr<std::atomic<uint32_t>> latency)
        : firmware(std::move(fw)),
          attributes(firmware->Attributes()),
          interfaceNumber(firmware->InterfaceNumber()),
          descriptor(std::move(descriptor)),
          collections(std::move(collections)),
          latency(std::move(latency)) {}

    void Deliver(const std::vector<uint8_t>& report) override {
        if (report.empty() || report.size() > kMaxReport) {
            return;
        }
        // report[0] is the report id; a collection index below zero means no collection declares
        // that id.
        const int target = hid::CollectionForInputReport(collections, report[0]);
        if (target < 0) {
            return;  // no collection declares it: the host never sees it
        }
        // Stamped before the node lock is taken, so every handle gets the same availability time
        // for this report.
        const auto at = NextFrame(Clock::now(), latency->load());
        std::lock_guard lock(mutex);
        if (!plugged) {
            return;
        }
        // As hidraw does, every open handle of the interface gets every
        // report, whatever collection it was opened for; a reader skips the
        // others, but they take room in its queue.
        for (auto it = handles.begin(); it != handles.end();) {
            // Handles are held weakly, so a closed SimDevice is pruned here rather than kept alive
            // by the node.
            std::shared_ptr<HandleState> h = it->lock();
            if (!h) {
                it = handles.erase(it);
                continue;
            }
            // The iterator is advanced before the handle lock, so the `continue` below cannot skip
            // the increment.
            ++it;
            std::lock_guard hl(h->mutex);
            // When the queue already holds 63 reports, the new one is dropped for this handle
            // only; the others still receive it.
            if (h->shutdown || h->queue.size() >= kMaxQueuedReports) {
                continue;
            }
            h->queue.push_back(QueuedReport{report, at, target});
            h->cv.notify_all();
        }
    }

    std::shared_ptr<HandleState> AddHandle(int collection) {
        auto h = std::make_shared<HandleState>(collection);
        std::lock_guard lock(mutex);
        // Once unplugged, a node accepts no new handles, so an Open that races with Unplug returns
        // null.
        if (!plugged) {
            return nullptr;
        }
        handles.push_back(h);
        return h;
    }

    void MarkUnplugged() {
        std::lock_guard lock(mutex);
        plugged = false;
        // Lock order is node mutex, then handle mutex, the same as in Deliver.
        for (auto& weak : handles) {
            if (std::shared_ptr<HandleState> h = weak.lock()) {
                std::lock_guard hl(h->mutex);
                h->unplugged = true;
                h->cv.notify_all();
            }
        }
        // Clearing the list, together with `plugged` being false, means no later Deliver touches
        // these handles again.
        handles.clear();
    }

    bool Plugged() {
        std::lock_guard lock(mutex);
        return plugged;
    }

    const std::shared_ptr<SimFirmware> firmware;
    const hid::HidAttributes attributes;
    const uint8_t interfaceNumber;
    const std::vector<uint8_t> descriptor;
    const std::vector<hid::ReportDescriptorInfo> collections;
    const std::shared_ptr<std::atomic<uint32_t>> latency;
    // Filled by Plug before the node is published in the map and not changed afterwards; the index
    // of a path is the collection index that Open gives its handle.
    std::vector<std::string> paths;
    // Set through StallWrites for every path of this node; 0 means writes are not stalled.
    std::atomic<uint32_t> stallMillis{0};
    // Writes that have entered a stall, so tests can wait for the stall
    // itself rather than for the writer's own flag.
    std::atomic<uint64_t> stalledWrites{0};
    // Serialises the firmware's entry points; recursive because firmware
    // may unplug itself from inside OnOutputReport (fault injection).
    std::recursive_mutex firmwareMutex;

  private:
    std::mutex mutex;
    bool plugged = true;
    std::vector<std::weak_ptr<HandleState>> handles;
};

// What firmware holds to send reports: it must not keep the node alive.
class SinkProxy : public InputSink {
  public:
    // Holding the node weakly means that, once the node is gone, Deliver silently does nothing.
    explicit SinkProxy(std::weak_ptr<SimNode> node) : node_(std::move(node)) {}
    void Deliver(const std::vector<uint8_t>& report) override {
        if (std::shared_ptr<SimNode> node = node_.lock()) {
            node->Deliver(report);
        }
    }

  private:
    std::weak_ptr<SimNode> node_;
};

class SimDevice : public hid::HidDevice {
  public:
    SimDevice(std::shared_ptr<SimNode> node, std::shared_ptr<HandleState> handle, bool readable,
              bool writable)
        : node_(std::move(node)),
          handle_(std::move(handle)),
          readable_(readable),
          writable_(writable) {}

    hid::HidAttributes Attributes() const override { return node_->attributes; }
    const std::vector<uint8_t>& ReportDescriptor() const override { return node_->descriptor; }
    int CollectionIndex() const override { return handle_->collection; }

    bool Read(uint8_t* buffer, size_t length, size_t& bytesRead, int timeoutMs) override {
        return ReadUnless(buffer, length, bytesRead, timeoutMs, nullptr);
    }

    bool ReadOrStop(uint8_t* buffer, size_t length, size_t& bytesRead, int timeoutMs,
                    const platform::StopEvent& stop) override {
        bool stopped = false;  // guarded by the handle's mutex
        const platform::ScopedStopHook hook =
            platform::RaiseOnStop(stop, handle_->mutex, handle_->cv, stopped);
        return ReadUnless(buffer, length, bytesRead, timeoutMs, &stopped);
    }

  private:
    // Reads until a report, the time-out, a cancel, or `*stopped` (read
    // under the handle's mutex) becomes true.
    bool ReadUnless(uint8_t* buffer, size_t length, size_t& bytesRead, int timeoutMs,
                    const bool* stopped) {
        bytesRead = 0;
        if (!readable_) {
            return false;
        }
        HandleState& h = *handle_;
        std::unique_lock lock(h.mutex);
        // Captured once, so a Cancel during this read fails it even if a report arrives at the
        // same moment.
        const uint64_t generation = h.generation;
        const bool forever = timeoutMs < 0;
        // A negative time-out waits forever; zero still checks the queue once before failing.
        const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
        for (;;) {
            if (h.shutdown || h.unplugged || h.generation != generation ||
                (stopped != nullptr && *stopped)) {
                return false;
            }
            const auto now = Clock::now();
            // Only the front is examined: reports for other collections are discarded once due,
            // and a front report whose frame has not arrived holds back everything behind it.
            while (!h.queue.empty() && h.queue.front().availableAt <= now &&
                   h.queue.front().collection != h.collection) {
                h.queue.pop_front();
            }
            if (!h.queue.empty() && h.queue.front().availableAt <= now) {
                const std::vector<uint8_t>& r = h.queue.front().bytes;
                // A buffer smaller than the report truncates it, and the rest is lost: a 64-byte
                // report read into 32 bytes gives bytesRead 32, and the report is still popped.
                const size_t copy = std::min(r.size(), length);
                if (copy > 0) {
                    std::memcpy(buffer, r.data(), copy);
                }
                bytesRead = copy;
                h.queue.pop_front();
                return true;
            }
            if (!forever && now >= deadline) {
                return false;
            }
            auto until = forever ? Clock::time_point::max() : deadline;
            // Waking at the front report's frame time lets it be returned without any new notify.
            if (!h.queue.empty()) {
                until = std::min(until, h.queue.front().availableAt);
            }
            if (until == Clock::time_point::max()) {
                // An untimed wait is used when there is neither a deadline nor a pending report; a
                // notify from Deliver, Cancel, Shutdown, unplug or the stop hook ends it.
                h.cv.wait(lock);
            } else {
                h.cv.wait_until(lock, until);
            }
        }
    }

  public:
    bool Write(const uint8_t* buffer, size_t length, size_t& bytesWritten, int timeoutMs) override {
        (void)timeoutMs;  // the simulated pipe always accepts within the latency
        bytesWritten = 0;
        if (!Send(buffer, length)) {
            return false;
        }
        // Succeeds for the whole buffer or fails with bytesWritten 0; there are no partial writes.
        bytesWritten = length;
        return true;
    }

    bool SetOutputReport(const uint8_t* buffer, size_t length) override {
        return Send(buffer, length);
    }

    void FlushInput() override {
        std::lock_guard lock(handle_->mutex);
        // This does not notify, since emptying the queue cannot end any wait.
        handle_->queue.clear();
    }

    void Cancel() override {
        std::lock_guard lock(handle_->mutex);
        // Ends reads and write frame waits already in progress, but unlike Shutdown it leaves the
        // handle usable.
        ++handle_->generation;
        handle_->cv.notify_all();
    }

    void Shutdown() override {
        std::lock_guard lock(handle_->mutex);
        handle_->shutdown = true;
        // Queued reports are discarded and no more are accepted, so a reader cannot drain them
        // after shutdown.
        handle_->queue.clear();
        handle_->cv.notify_all();
    }

  private:
    bool Send(const uint8_t* buffer, size_t length) {
        // Oversize, empty or null output fails before any waiting, and a handle opened without
        // write access fails at once.
        if (!writable_ || buffer == nullptr || length == 0 || length > kMaxReport) {
            return false;
        }
        HandleState& h = *handle_;
        {
            std::unique_lock lock(h.mutex);
            if (const uint32_t stall = node_->stallMillis.load(); stall > 0) {
                // A device that does not take the report: the kernel waits out
                // its USB time-out whatever the caller asked, and neither a
                // cancel nor a close ends the wait; only an unplug does.
                node_->stalledWrites.fetch_add(1);
                // The predicate only ends the wait early; the write fails whether the stall ran
                // out or the device was unplugged.
                h.cv.wait_for(lock, std::chrono::milliseconds(stall), [&] { return h.unplugged; });
                return false;
            }
            // The modelled transfer time; a cancel or unplug ends it early.
            const uint64_t generation = h.generation;
            auto stopped = [&] { return h.shutdown || h.unplugged || h.generation != generation; };
            if (stopped()) {
                return false;
            }
            const uint32_t micros = node_->latency->load();
            // wait_until with a predicate returns true only when stopped() became true, so a
            // timeout means the frame arrived and the write proceeds.
            if (micros > 0 && h.cv.wait_until(lock, NextFrame(Clock::now(), micros), stopped)) {
                return false;
            }
        }
        // The handle mutex has already been released, because a firmware that answers
        // synchronously calls Deliver, which locks this same handle's mutex and would deadlock on
        // this thread.
        std::lock_guard fw(node_->firmwareMutex);
        // Unplug marks the node unplugged before taking firmwareMutex, so once OnUnplugged has run
        // this check keeps OnOutputReport from running.
        if (!node_->Plugged()) {
            return false;
        }
        node_->firmware->OnOutputReport(std::vector<uint8_t>(buffer, buffer + length), *node_);
        return true;
    }

    const std::shared_ptr<SimNode> node_;
    const std::shared_ptr<HandleState> handle_;
    const bool readable_;
    const bool writable_;
};

bool ParseNodeNumber(std::string_view node, int& number) {
    const std::string_view prefix = kNodePrefix;
    // Allows 1 to 6 digits, so the value stays below 1,000,000 and cannot overflow int;
    // "/dev/hidraw12" gives 12, leading zeros are accepted, and a bare prefix fails.
    if (node.size() <= prefix.size() || node.size() > prefix.size() + 6 ||
        node.substr(0, prefix.size()) != prefix) {
        return false;
    }
    int n = 0;
    for (char c : node.substr(prefix.size())) {
        if (c < '0' || c > '9') {
            return false;
        }
        n = n * 10 + (c - '0');
    }
    number = n;
    return true;
}

}  // namespace

struct SimBackend::Impl {
    mutable std::mutex mutex;
    std::map<int, std::shared_ptr<SimNode>> nodes;
    std::condition_variable changed;
    bool changePending = false;  // a plug or unplug the watcher has not seen
    // Shared with every node, so SetReportLatencyMicros affects already plugged nodes and handles
    // at their next report or write; the default is 1000 µs.
    std::shared_ptr<std::atomic<uint32_t>> latency = std::make_shared<std::atomic<uint32_t>>(1000);
};

SimBackend::SimBackend() : impl_(std::make_shared<Impl>()) {}

SimBackend::~SimBackend() {
    // The numbers are copied out first because Unplug takes the same non-recursive mutex and calls
    // into the firmware.
    std::vector<int> numbers;
    {
        std::lock_guard lock(impl_->mutex);
        for (const auto& [n, node] : impl_->nodes) {
            numbers.push_back(n);
        }
    }
    for (int n : numbers) {
        Unplug(n);
    }
}

int SimBackend::Plug(std::shared_ptr<SimFirmware> firmware) {
    if (!firmware) {
        return -1;
    }
    std::vector<uint8_t> descriptor = firmware->ReportDescriptor();
    std::vector<hid::ReportDescriptorInfo> collections;
    // A descriptor that fails to parse rejects the plug before any node number is taken, and the
    // firmware never sees OnPlugged.
    if (!hid::ReportDescriptorInfo::Parse(descriptor.data(), descriptor.size(), collections)) {
        return -1;
    }
    auto node = std::make_shared<SimNode>(firmware, std::move(descriptor), std::move(collections),
                                          impl_->latency);
    int number = 0;
    {
        std::lock_guard lock(impl_->mutex);
        // The lowest free number, as the kernel hands out hidraw minors.
        while (impl_->nodes.count(number)) {
            // With nodes 0 and 2 plugged, the new node gets 1; an unplugged number is reused by
            // the next plug.
            ++number;
        }
        const std::string name = kNodePrefix + std::to_string(number);
        for (size_t i = 0; i < node->collections.size(); ++i) {
            node->paths.push_back(
                hid::MakeCollectionPath(name, node->attributes.vendorId, node->attributes.productId,
                                        node->interfaceNumber, i, node->collections.size()));
        }
        impl_->nodes[number] = node;
        impl_->changePending = true;
    }
    // The notify comes after the lock is released, so the woken watcher does not block on the
    // mutex at once.
    impl_->changed.notify_all();
    std::lock_guard fw(node->firmwareMutex);
    // OnPlugged runs under firmwareMutex, so it cannot overlap an OnOutputReport from a write to
    // this node.
    firmware->OnPlugged(std::make_shared<SinkProxy>(node));
    return number;
}

void SimBackend::Unplug(int number) {
    std::shared_ptr<SimNode> node;
    {
        std::lock_guard lock(impl_->mutex);
        auto it = impl_->nodes.find(number);
        if (it == impl_->nodes.end()) {
            return;
        }
        node = it->second;
        // The node leaves the map first, so new Opens and StallWrites calls fail before the
        // handles are woken.
        impl_->nodes.erase(it);
        impl_->changePending = true;
    }
    impl_->changed.notify_all();
    // Handle waiters are woken before OnUnplugged, and the node object lives on while any
    // SimDevice still holds it.
    node->MarkUnplugged();
    std::lock_guard fw(node->firmwareMutex);
    node->firmware->OnUnplugged();
}

bool SimBackend::IsPlugged(int number) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->nodes.count(number) != 0;
}

bool SimBackend::StallWrites(const std::string& path, uint32_t millis) {
    int number = 0;
    // Any collection path of a node selects the whole node, so a stall applies to every collection
    // of the interface.
    if (!ParseNodeNumber(hid::PathNode(path), number)) {
        return false;
    }
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->nodes.find(number);
    if (it == impl_->nodes.end()) {
        return false;
    }
    // Atomic, so writers read it without taking the backend lock.
    it->second->stallMillis.store(millis);
    return true;
}

uint64_t SimBackend::StalledWrites(const std::string& path) const {
    int number = 0;
    if (!ParseNodeNumber(hid::PathNode(path), number)) {
        return 0;
    }
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->nodes.find(number);
    return it == impl_->nodes.end() ? 0 : it->second->stalledWrites.load();
}

void SimBackend::SetReportLatencyMicros(uint32_t micros) {
    impl_->latency->store(micros);
}

uint32_t SimBackend::ReportLatencyMicros() const {
    return impl_->latency->load();
}

bool SimBackend::Enumerate(std::vector<std::string>& paths) {
    paths.clear();
    std::lock_guard lock(impl_->mutex);
    for (const auto& [n, node] : impl_->nodes) {
        // Paths come out in node-number order, and within a node in collection-index order; this
        // always succeeds.
        paths.insert(paths.end(), node->paths.begin(), node->paths.end());
    }
    return true;
}

bool SimBackend::WaitForChange(std::chrono::milliseconds timeout, const platform::StopEvent& stop) {
    Impl& impl = *impl_;
    bool stopped = false;  // guarded by the backend's mutex
    const platform::ScopedStopHook hook =
        platform::RaiseOnStop(stop, impl.mutex, impl.changed, stopped);
    std::unique_lock lock(impl.mutex);
    // The timeout is relative to this call, and the predicate guards against spurious wakeups.
    impl.changed.wait_for(lock, timeout, [&] { return stopped || impl.changePending; });
    // Any number of plugs and unplugs since the last call collapse into one true, which this call
    // consumes; a timeout or stop with nothing pending gives false.
    return std::exchange(impl.changePending, false);
}

std::unique_ptr<hid::HidDevice> SimBackend::Open(const std::string& path,
                                                 const hid::OpenFlags& flags) {
    int number = 0;
    if (!ParseNodeNumber(hid::PathNode(path), number)) {
        return nullptr;
    }
    std::shared_ptr<SimNode> node;
    {
        std::lock_guard lock(impl_->mutex);
        auto it = impl_->nodes.find(number);
        if (it == impl_->nodes.end()) {
            return nullptr;
        }
        node = it->second;
    }
    int collection = -1;
    for (size_t i = 0; i < node->paths.size(); ++i) {
        // The path must match one of the node's collection paths, ignoring case; its index becomes
        // the handle's collection.
        if (hid::SamePathIgnoringCase(node->paths[i], path)) {
            collection = static_cast<int>(i);
            break;
        }
    }
    if (collection < 0) {
        return nullptr;
    }
    // The node may have been unplugged after the map lookup; AddHandle then returns null and so
    // does Open.
    std::shared_ptr<HandleState> handle = node->AddHandle(collection);
    if (!handle) {
        return nullptr;
    }
    return std::make_unique<SimDevice>(std::move(node), std::move(handle), flags.read, flags.write);
}

}  // namespace sim
