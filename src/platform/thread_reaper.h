// Joins threads whose owners must not wait for them. An owner sets the
// thread's stop event and hands the thread over; it goes on at once. The
// reaper waits for the body up to the owner's bound, writes the outcome
// line, and joins it on its own thread. A thread is never killed.
//
// The reaper is created on first use and never destroyed, so a thread it
// holds never meets a destroyed reaper. JoinAdoptedThreads() ends it before
// the process exits, so no adopted thread runs into static destruction.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/worker_thread.h"

namespace platform {

class ThreadReaper {
  public:
    // Waits until the adopted thread's body has returned or `deadline`
    // passed; true when it returned.
    using EndedBy = std::function<bool(std::chrono::steady_clock::time_point deadline)>;

    static ThreadReaper& Instance();

    ThreadReaper(const ThreadReaper&) = delete;
    ThreadReaper& operator=(const ThreadReaper&) = delete;

    // Takes `thread` (its stop event already set). Within `bound` of now the
    // reaper writes `texts.signalled` or `texts.timedOut`, then joins it.
    void Adopt(std::thread thread, EndedBy endedBy, std::chrono::milliseconds bound,
               JoinTexts texts);

    // Waits until every adopted thread has been joined, at most `bound`;
    // true when none is left.
    bool WaitIdle(std::chrono::milliseconds bound);

  private:
    ThreadReaper() = default;
    ~ThreadReaper() = default;
    friend bool JoinAdoptedThreads(std::chrono::milliseconds bound);

    struct Entry {
        std::thread thread;
        EndedBy endedBy;
        std::chrono::steady_clock::time_point deadline;
        JoinTexts texts;
    };
    static void Reap(Entry& entry);
    void Run(uint64_t generation);
    bool Close(std::chrono::milliseconds bound);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Entry> queue_;
    bool busy_ = false;
    // Bumped by Close: a reaper thread of an older generation returns.
    uint64_t generation_ = 0;
    std::thread thread_;
};

// At the end of main: waits at most `bound` for every thread handed to the
// reaper, then joins the reaper's own thread. False when one is still
// running; the process must then leave without running static destructors.
bool JoinAdoptedThreads(std::chrono::milliseconds bound);

}  // namespace platform
