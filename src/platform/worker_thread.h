// A thread with its own stop event and a bounded, reporting join. A thread is
// never killed: after the bounded wait reports its outcome the join goes on
// until the body returns, which is why every blocking wait in a body must
// also wake on the stop event. An owner that must not wait at all hands the
// thread to the process's reaper instead (HandOver).
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/stop_event.h"

namespace platform {

// The debug texts a caller wants for each outcome of the bounded wait.
struct JoinTexts {
    std::string signalled;   // the thread ended within the bound
    std::string timedOut;    // it was still running when the bound passed
    std::string notRunning;  // there was no thread to wait for
};

enum class JoinOutcome { Signalled, TimedOut, NotRunning };

class WorkerThread {
  public:
    using Body = std::function<void(const StopEvent& stop)>;

    WorkerThread() = default;
    ~WorkerThread();  // sets the stop event and joins without a report
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Resets the stop event and starts the body; false when already running.
    // `name` (at most 15 bytes kept) is what `top -H` and debuggers show.
    bool Start(Body body, const char* name = "qx70-worker");
    bool Running() const;
    // Started and not joined yet (it may have returned already).
    bool Started() const;

    // The event of the current (or next) thread; a thread that was handed
    // over keeps its own.
    StopEvent& Stop();
    void RequestStop() { Stop().Set(); }

    // Sets the stop event, waits up to `bound` for the body to return and
    // writes the matching text to the debug output, then joins.
    JoinOutcome StopAndJoin(std::chrono::milliseconds bound, const JoinTexts& texts);

    // Sets the stop event and gives the thread to the ThreadReaper, which
    // reports the bounded wait with `texts` and joins it; returns at once.
    // Only for bodies that own everything they touch: the body may still run
    // after this object is gone. False (and `texts.notRunning` written) when
    // there was no thread.
    bool HandOver(std::chrono::milliseconds bound, const JoinTexts& texts);

  private:
    // What the running thread touches; it outlives this object after a
    // hand-over.
    struct Shared {
        StopEvent stop;
        std::mutex mutex;
        std::condition_variable finishedCv;
        bool finished = true;
    };

    mutable std::mutex mutex_;  // guards shared_ and thread_
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::thread thread_;
};

}  // namespace platform
