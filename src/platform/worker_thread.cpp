/*
 * Runs a body on its own thread and coordinates its stop through a Shared block held by
 * shared_ptr. The thread's lambda owns a copy of that block, sets finished when the body returns
 * and notifies finishedCv. StopAndJoin and the destructor set the stop event and join here.
 * HandOver instead swaps in a fresh Shared and gives the thread and the old block to ThreadReaper.
 * mutex_ guards shared_ and thread_; each member moves the thread out under it and then waits with
 * it released.
 */
#include "platform/worker_thread.h"

#include <pthread.h>

#include <cstring>
#include <utility>

#include "platform/debug_output.h"
#include "platform/thread_reaper.h"

namespace platform {

WorkerThread::~WorkerThread() {
    std::thread thread;
    {
        std::lock_guard lock(mutex_);
        shared_->stop.Set();
        thread = std::move(thread_);
    }
    if (thread.joinable()) {
        thread.join();
    }
}

bool WorkerThread::Start(Body body, const char* name) {
    std::lock_guard lock(mutex_);
    if (thread_.joinable()) {
        return false;
    }
    // The copy captured by the lambda keeps this Shared alive for the body, even after HandOver
    // replaces shared_.
    std::shared_ptr<Shared> shared = shared_;
    shared->stop.Reset();
    {
        std::lock_guard state(shared->mutex);
        shared->finished = false;
    }
    // Thread names take at most 16 bytes including the terminator, so 15 are copied into a zeroed
    // buffer, which stays terminated.
    char shortName[16] = {};
    std::strncpy(shortName, name ? name : "", sizeof shortName - 1);
    thread_ = std::thread([shared = std::move(shared), body = std::move(body), shortName] {
        pthread_setname_np(pthread_self(), shortName);
        body(shared->stop);
        // finished is set under shared->mutex after the body returns, so waiters that check it
        // under the same mutex cannot miss the notify.
        std::lock_guard done(shared->mutex);
        shared->finished = true;
        shared->finishedCv.notify_all();
    });
    return true;
}

bool WorkerThread::Running() const {
    std::lock_guard lock(mutex_);
    // A thread that was started but has already returned is not running, yet it is still joinable.
    if (!thread_.joinable())
        return false;
    std::lock_guard state(shared_->mutex);
    return !shared_->finished;
}

bool WorkerThread::Started() const {
    std::lock_guard lock(mutex_);
    return thread_.joinable();
}

StopEvent& WorkerThread::Stop() {
    std::lock_guard lock(mutex_);
    return shared_->stop;
}

JoinOutcome WorkerThread::StopAndJoin(std::chrono::milliseconds bound, const JoinTexts& texts) {
    std::unique_lock lock(mutex_);
    std::shared_ptr<Shared> shared = shared_;
    shared->stop.Set();
    if (!thread_.joinable()) {
        lock.unlock();
        DebugOutput(texts.notRunning);
        return JoinOutcome::NotRunning;
    }
    std::thread thread = std::move(thread_);
    lock.unlock();
    bool ended = false;
    {
        std::unique_lock state(shared->mutex);
        // After a timeout, the join below still blocks until the body returns.
        ended = shared->finishedCv.wait_for(state, bound, [&] { return shared->finished; });
    }
    DebugOutput(ended ? texts.signalled : texts.timedOut);
    thread.join();
    return ended ? JoinOutcome::Signalled : JoinOutcome::TimedOut;
}

bool WorkerThread::HandOver(std::chrono::milliseconds bound, const JoinTexts& texts) {
    std::unique_lock lock(mutex_);
    shared_->stop.Set();
    if (!thread_.joinable()) {
        lock.unlock();
        DebugOutput(texts.notRunning);
        return false;
    }
    std::thread thread = std::move(thread_);
    // The handed-over body keeps its stop event and flag; the next Start
    // gets fresh ones.
    std::shared_ptr<Shared> shared = std::exchange(shared_, std::make_shared<Shared>());
    lock.unlock();
    ThreadReaper::Instance().Adopt(
        std::move(thread),
        [shared](std::chrono::steady_clock::time_point deadline) {
            std::unique_lock state(shared->mutex);
            return shared->finishedCv.wait_until(state, deadline, [&] { return shared->finished; });
        },
        bound, texts);
    return true;
}

}  // namespace platform
