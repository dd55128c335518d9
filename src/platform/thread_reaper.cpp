#include "platform/thread_reaper.h"

#include <pthread.h>

#include <atomic>

#include "platform/debug_output.h"

namespace platform {

namespace {
// Set once the reaper exists, so that the exit path never creates one.
std::atomic<ThreadReaper*> g_reaper{nullptr};
}  // namespace

ThreadReaper& ThreadReaper::Instance() {
    // Never destroyed: adopted threads may outlive every static object.
    static ThreadReaper* reaper = [] {
        auto* made = new ThreadReaper();
        g_reaper.store(made);
        return made;
    }();
    return *reaper;
}

void ThreadReaper::Reap(Entry& entry) {
    const bool ended = entry.endedBy ? entry.endedBy(entry.deadline) : true;
    DebugOutput(ended ? entry.texts.signalled : entry.texts.timedOut);
    if (entry.thread.joinable())
        entry.thread.join();
}

void ThreadReaper::Adopt(std::thread thread, EndedBy endedBy, std::chrono::milliseconds bound,
                         JoinTexts texts) {
    Entry entry{std::move(thread), std::move(endedBy), std::chrono::steady_clock::now() + bound,
                std::move(texts)};
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(entry));
    if (!thread_.joinable())
        thread_ = std::thread([this, generation = generation_] { Run(generation); });
    wake_.notify_all();
}

void ThreadReaper::Run(uint64_t generation) {
    pthread_setname_np(pthread_self(), "qx70-reaper");
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return generation_ != generation || !queue_.empty(); });
        if (generation_ != generation)
            return;  // closed; a later hand-over starts a new thread
        Entry entry = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        lock.unlock();
        Reap(entry);
        entry = Entry{};  // the body's shared state goes before the reaper counts as idle
        lock.lock();
        busy_ = false;
        idle_.notify_all();
    }
}

bool ThreadReaper::WaitIdle(std::chrono::milliseconds bound) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, bound, [this] { return queue_.empty() && !busy_; });
}

bool ThreadReaper::Close(std::chrono::milliseconds bound) {
    std::thread own;
    {
        std::unique_lock lock(mutex_);
        if (!idle_.wait_for(lock, bound, [this] { return queue_.empty() && !busy_; }))
            return false;
        ++generation_;
        own = std::move(thread_);
        wake_.notify_all();
    }
    // Idle and of an older generation now: it returns at once.
    if (own.joinable())
        own.join();
    return true;
}

bool JoinAdoptedThreads(std::chrono::milliseconds bound) {
    ThreadReaper* reaper = g_reaper.load();
    return reaper == nullptr || reaper->Close(bound);
}

}  // namespace platform
