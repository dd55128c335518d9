/*
 * Tests a worker thread wrapper, its stop event and the process-wide reaper that takes over
 * threads handed to it. StopAndJoin sets the stop event, waits up to a bound, writes one of the
 * three JoinTexts lines as debug output and still joins a thread that runs past the bound.
 * HandOver instead passes the thread to the reaper and returns at once, so the wrapper can Start
 * again with a stop event that is not set. DebugCapture collects the written lines so each test
 * can check which report appeared.
 */
#include "platform/worker_thread.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

#include "platform/debug_output.h"
#include "platform/thread_reaper.h"

using namespace std::chrono_literals;
using platform::JoinOutcome;
using platform::JoinTexts;
using platform::StopEvent;
using platform::WorkerThread;

namespace {
// In order, these are the lines written for a thread that ended, one that ran past the bound, and
// a wrapper with no thread.
const JoinTexts kTexts{"ended\n", "timed out\n", "no thread\n"};
}

// A wrapper that never started returns NotRunning and writes "no thread"; a body that waits on its
// stop event ends once it is stopped, and a second Start on a running thread returns false.
TEST(WorkerThread, BoundedJoinReportsEachOutcome) {
    platform::DebugCapture capture;
    {
        WorkerThread idle;
        EXPECT_EQ(idle.StopAndJoin(100ms, kTexts), JoinOutcome::NotRunning);
    }
    WorkerThread obedient;
    ASSERT_TRUE(obedient.Start([](const StopEvent& stop) {
        while (!stop.Wait(1000ms)) {
        }
    }));
    EXPECT_FALSE(obedient.Start([](const StopEvent&) {}))
        << "a running thread is not started twice";
    EXPECT_EQ(obedient.StopAndJoin(1000ms, kTexts), JoinOutcome::Signalled);
    EXPECT_FALSE(obedient.Running());
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"no thread\n", "ended\n"}));
}

// The body sleeps 250 ms against a 50 ms bound, so StopAndJoin writes "timed out" but returns only
// after the body ends; 200 ms leaves room for timer slack.
TEST(WorkerThread, StubbornThreadIsReportedAndStillJoined) {
    platform::DebugCapture capture;
    std::atomic<bool> finished{false};
    WorkerThread stubborn;
    stubborn.Start([&](const StopEvent&) {
        // Ignores the stop event for longer than the bound.
        std::this_thread::sleep_for(250ms);
        finished = true;
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(stubborn.StopAndJoin(50ms, kTexts), JoinOutcome::TimedOut);
    EXPECT_TRUE(finished) << "the join waits for the body after the report";
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
    EXPECT_TRUE(capture.Contains("timed out\n"));
    EXPECT_FALSE(capture.Contains("ended\n"));
}

// The second body runs and the wrapper counts as running, so runs reaches 2 after two
// stop-and-join rounds.
TEST(WorkerThread, RestartsAfterJoinWithStopEventReset) {
    WorkerThread worker;
    std::atomic<int> runs{0};
    auto body = [&](const StopEvent& stop) {
        ++runs;
        stop.Wait(5000ms);
    };
    ASSERT_TRUE(worker.Start(body));
    worker.StopAndJoin(1000ms, kTexts);
    ASSERT_TRUE(worker.Start(body));
    EXPECT_TRUE(worker.Running());
    worker.StopAndJoin(1000ms, kTexts);
    EXPECT_EQ(runs, 2);
}

// A body that ignores its stop event until the test lets it go.
struct Latch {
    // The body waits on released regardless of its stop event; set_value on release lets it end,
    // and ended records that it did. The body holds it through a shared_ptr, so it outlives the
    // wrapper.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> ended{false};
};

// HandOver returns before the body ends, and the old body still sees its own stop event set while
// the new Start gets one that is not set. Once the bound passes, the reaper writes "timed out" and
// keeps waiting, and WaitIdle turns true only after the release.
TEST(WorkerThread, HandOverReturnsAtOnceAndTheReaperReportsAndJoins) {
    platform::DebugCapture capture;
    auto latch = std::make_shared<Latch>();
    auto worker = std::make_unique<WorkerThread>();
    ASSERT_TRUE(worker->Start([latch](const StopEvent& stop) {
        latch->released.wait();
        // The event is still there after its WorkerThread went.
        EXPECT_TRUE(stop.IsSet());
        latch->ended = true;
    }));
    EXPECT_TRUE(worker->HandOver(50ms, kTexts));
    EXPECT_FALSE(latch->ended) << "HandOver waited for the body";
    EXPECT_FALSE(worker->Started());

    // The owner starts again at once, with a stop event that is not set.
    std::promise<bool> sawStop;
    ASSERT_TRUE(worker->Start([&](const StopEvent& stop) {
        sawStop.set_value(stop.IsSet());
        stop.Wait(5000ms);
    }));
    // get blocks until the new body reports what its event looked like at start.
    EXPECT_FALSE(sawStop.get_future().get());
    EXPECT_EQ(worker->StopAndJoin(1000ms, kTexts), JoinOutcome::Signalled);
    worker.reset();

    // The bound passes while the body still runs: reported, not killed.
    const auto deadline = std::chrono::steady_clock::now() + 5000ms;
    while (!capture.Contains("timed out\n") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(capture.Contains("timed out\n"));
    EXPECT_FALSE(platform::ThreadReaper::Instance().WaitIdle(0ms));
    EXPECT_FALSE(latch->ended);
    latch->release.set_value();
    EXPECT_TRUE(platform::ThreadReaper::Instance().WaitIdle(5000ms));
    EXPECT_TRUE(latch->ended);

    // HandOver on a wrapper with no thread returns false and writes "no thread".
    WorkerThread idle;
    EXPECT_FALSE(idle.HandOver(50ms, kTexts));
    EXPECT_TRUE(capture.Contains("no thread\n"));
}

// A body that ends within the bound after hand-over writes only "ended".
TEST(WorkerThread, AnObedientBodyHandedOverIsReportedAsEnded) {
    platform::DebugCapture capture;
    WorkerThread worker;
    ASSERT_TRUE(worker.Start([](const StopEvent& stop) { stop.Wait(5000ms); }));
    EXPECT_TRUE(worker.HandOver(1000ms, kTexts));
    EXPECT_TRUE(platform::ThreadReaper::Instance().WaitIdle(5000ms));
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"ended\n"}));
}

// JoinAdoptedThreads waits at most its bound and returns whether every adopted thread was joined:
// true with none, false while the stubborn body waits, true once it is released. A hand-over made
// after that call is still joined by the reaper.
TEST(ThreadReaper, JoinAtExitIsBoundedAndTheReaperStartsAgainAfterIt) {
    EXPECT_TRUE(platform::JoinAdoptedThreads(100ms));
    auto latch = std::make_shared<Latch>();
    {
        WorkerThread worker;
        ASSERT_TRUE(worker.Start([latch](const StopEvent&) {
            latch->released.wait();
            latch->ended = true;
        }));
        worker.HandOver(20ms, kTexts);
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(platform::JoinAdoptedThreads(100ms)) << "a stubborn thread is waited for";
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2000ms) << "but not beyond the bound";
    latch->release.set_value();
    EXPECT_TRUE(platform::JoinAdoptedThreads(5000ms));
    EXPECT_TRUE(latch->ended);

    // A hand-over after the exit join still gets its thread joined.
    WorkerThread late;
    ASSERT_TRUE(late.Start([](const StopEvent& stop) { stop.Wait(5000ms); }));
    late.HandOver(1000ms, kTexts);
    EXPECT_TRUE(platform::ThreadReaper::Instance().WaitIdle(5000ms));
    EXPECT_TRUE(platform::JoinAdoptedThreads(100ms));
}

// poll reports the fd readable only while the event is set; a second Set keeps it set, and Reset
// clears it so that Wait times out.
TEST(StopEvent, FdIsReadableExactlyWhileSet) {
    StopEvent ev;
    ASSERT_GE(ev.Fd(), 0);
    pollfd p{ev.Fd(), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 0);
    ev.Set();
    ev.Set();  // a second Set changes nothing
    EXPECT_EQ(::poll(&p, 1, 0), 1);
    EXPECT_TRUE(ev.Wait(0ms));
    ev.Reset();
    EXPECT_EQ(::poll(&p, 1, 0), 0);
    EXPECT_FALSE(ev.IsSet());
    EXPECT_FALSE(ev.Wait(10ms));
}

// Hooks run only on the change from unset to set, a hook added to an event that is already set
// runs at once, and removed hooks never run again.
TEST(StopEvent, HooksRunOnSetAtOnceWhenSetAndNeverAfterRemoval) {
    platform::StopEvent stop;
    int calls = 0;
    const uint64_t first = stop.AddHook([&] { ++calls; });
    EXPECT_EQ(calls, 0);
    stop.Set();
    stop.Set();
    EXPECT_EQ(calls, 1) << "only the change to set runs the hooks";
    int late = 0;
    const uint64_t second = stop.AddHook([&] { ++late; });
    EXPECT_EQ(late, 1) << "a hook added to a set event runs at once";
    stop.RemoveHook(first);
    stop.RemoveHook(second);
    stop.Reset();
    stop.Set();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(late, 1);
}
