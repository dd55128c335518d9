/*
 * Finds the HID interfaces that the slot table names, binds them, and then keeps checking that
 * bound ones are still there. DiscoveryThread runs one DiscoveryPass on a worker thread. Each Run
 * enumerates only while some slot is free and matches each path in two stages against the shared
 * DeviceSlotList: first by values parsed from the path, then by usage read from an opened handle.
 * The main window hears of each arrival and removal by message. The UI thread also changes the
 * slot list, so presence is checked on a snapshot and a path is re-checked before its slot is
 * freed.
 */
#include "hid/discovery.h"

#include "hid/hid_backend.h"
#include "hid/hid_pack.h"
#include "platform/debug_output.h"

namespace hid {

// Presence means only that the backend can open the path; the probe asks for no read, write,
// overlapped or exclusive access.
bool InterfacePresent(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    const std::shared_ptr<HidBackend> backend = CurrentBackend();
    if (!backend) {
        return false;
    }
    OpenFlags probe;
    probe.read = false;
    probe.write = false;
    probe.overlapped = false;
    probe.exclusive = false;
    return backend->Open(path, probe) != nullptr;
}

DiscoveryPass::DiscoveryPass(const DiscoveryParams& params)
    : params_(params), pack_(std::make_unique<CHidPack>()) {}

DiscoveryPass::~DiscoveryPass() = default;

// Returns false only for a missing slot list or a failed enumeration, and either ends the thread.
// With every slot bound, no enumeration runs and only presence is checked.
bool DiscoveryPass::Run(const platform::StopEvent* abandonOn) {
    if (params_.slots == nullptr) {
        return false;
    }
    if (!params_.slots->AllBound()) {
        if (!pack_->Enumerate()) {
            return false;
        }
        BindNew(abandonOn);
        pack_->ClearPaths();
    }
    if (first_) {
        // The first pass wakes the main window even when nothing is present.
        first_ = false;
        if (params_.window != nullptr) {
            params_.window->Post(params_.instanceMessage, 0, 0);
        }
    }
    CheckPresence(abandonOn);
    return true;
}

// The first stage compares only vid, pid, mi and col parsed from the path, so interfaces the table
// does not name are never opened. The second stage needs usage page and usage, which only an open
// handle gives.
void DiscoveryPass::BindNew(const platform::StopEvent* abandonOn) {
    DeviceSlotList& slots = *params_.slots;
    while (const char* raw = pack_->NextPath()) {
        DeviceCandidate candidate = CandidateFromPath(raw);
        if (!slots.FirstStageMatch(candidate)) {
            continue;
        }
        if (!pack_->Open(candidate.path, true, false, true, false)) {
            continue;  // tried again on the next pass while the slot is free
        }
        candidate.vendorId = pack_->Attributes().vendorId;
        candidate.productId = pack_->Attributes().productId;
        candidate.usagePage = pack_->Caps().usagePage;
        candidate.usage = pack_->Caps().usage;
        // The handle is closed before the slot is taken, so the pass holds no interface open.
        pack_->Close();
        int slot = -1;
        if (!slots.FullMatch(candidate, slot)) {
            continue;
        }
        if (candidate.deviceType == kDeviceReceiver) {
            // Taken but not watched: the receiver link poll marks it present
            // once a wireless device is linked.
            slots.SetPresent(static_cast<size_t>(slot), false);
        }
        // The bound slot's index is the message's first parameter.
        if (params_.window != nullptr) {
            params_.window->Send(WM_DEVICE_ARRIVED, static_cast<uintptr_t>(slot), 0, abandonOn);
        }
    }
}

// Works on a snapshot so no lock is held while probing or sending. FreeIfPath then frees a slot
// only if it still holds the path seen here, which leaves alone a slot the UI thread re-bound in
// the meantime.
void DiscoveryPass::CheckPresence(const platform::StopEvent* abandonOn) {
    DeviceSlotList& slots = *params_.slots;
    const std::vector<DeviceSlot> snapshot = slots.Snapshot();
    for (size_t i = 0; i < snapshot.size(); ++i) {
        const DeviceSlot& slot = snapshot[i];
        // Watched slots, and receiver slots taken before any link: without
        // the latter an unplugged idle receiver would keep its slots forever.
        const bool watched = slot.present != 0;
        const bool takenReceiver =
            slot.present == 0 && !slot.path.empty() && slot.deviceType == kDeviceReceiver;
        if (!watched && !takenReceiver) {
            continue;
        }
        if (InterfacePresent(slot.path)) {
            continue;
        }
        // A receiver that is gone can link no mouse, so the link poll's flag is cleared before the
        // slot is freed.
        if (slot.deviceType == kDeviceReceiver) {
            slots.MouseLinked().store(false);
        }
        bool wasPresent = false;
        if (!slots.FreeIfPath(i, slot.path, wasPresent)) {
            continue;
        }
        // Only a watched slot is reported; a taken receiver that never linked is freed without a
        // message.
        if (wasPresent && params_.window != nullptr) {
            params_.window->Send(WM_DEVICE_REMOVED, i, 0, abandonOn);
        }
    }
}

DiscoveryThread::~DiscoveryThread() {
    Stop();
}

platform::JoinTexts DiscoveryThread::DefaultJoinTexts() {
    platform::JoinTexts texts;
    texts.signalled = "线程退出：：对象处于激发状态\n";
    texts.timedOut = "线程退出：：对象处于非激发状态，超时\n";
    return texts;
}

bool DiscoveryThread::Start(const DiscoveryParams& params) {
    if (params.slots == nullptr) {
        return false;
    }
    // The params are copied into the lambda, and the pass is built on the worker and lives as long
    // as the loop.
    return worker_.Start(
        [params](const platform::StopEvent& stop) {
            DiscoveryPass pass(params);
            while (true) {
                // A 1 ms wait on stop before each pass means a stop set during the previous wait
                // ends the thread before another enumeration.
                if (stop.Wait(std::chrono::milliseconds(1))) {
                    platform::DebugOutput("抓取设备线程设定退出");
                    return;
                }
                if (!pass.Run(&stop)) {
                    return;  // enumeration failed: no more reports this run
                }
                // A backend that reports every node that comes or goes wakes the
                // next pass itself; the slow poll only retries opens that failed.
                const std::shared_ptr<HidBackend> backend = CurrentBackend();
                // With a watching backend the wait is the longer of the two periods, because
                // changes wake it earlier: for example, period 1000 and watchedPeriod 5000 give
                // 5000 ms.
                backend->WaitForChange(backend->WatchesChanges()
                                           ? std::max(params.period, params.watchedPeriod)
                                           : params.period,
                                       stop);
                if (stop.IsSet()) {
                    platform::DebugOutput("抓取设备线程设定退出");
                    return;
                }
            }
        },
        "qx70-discovery");
}

void DiscoveryThread::Stop(std::chrono::milliseconds bound, const platform::JoinTexts& texts) {
    // Stopping a thread that never started or has already ended does nothing, so the destructor
    // may call this after an explicit Stop.
    if (!worker_.Running()) {
        return;
    }
    worker_.StopAndJoin(bound, texts);
}

}  // namespace hid
