/*
 * Tests Coalescer, which lets the first change through at once and then at most one per interval,
 * and ChangePacer, which runs each Work's send callback at the short interval and its save
 * callback at the long one. ManualClock supplies the time, and each test moves it by hand so every
 * due time can be checked exactly. The tests call Changed on each change, RunDue where a timer
 * would fire, and Flush where the control is released.
 */
#include "pages/change_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ManualClock {
    uint64_t now = 1000;
    pages::MsClock Fn() {
        // The lambda captures this, so the clock must outlive whatever uses it; each test declares
        // it before the pacer for that reason.
        return [this] { return now; };
    }
};

TEST(CoalescerTest, FirstChangeGoesAtOnceThenOncePerInterval) {
    ManualClock clock;
    pages::Coalescer c(100, clock.Fn());
    // -1 means nothing is waiting.
    EXPECT_EQ(c.DueInMs(), -1);
    EXPECT_TRUE(c.Offer());
    clock.now += 30;
    EXPECT_FALSE(c.Offer());
    EXPECT_TRUE(c.Waiting());
    // The first change went at 1000 and 30 ms have passed, so 100 - 30 = 70 ms remain.
    EXPECT_EQ(c.DueInMs(), 70);
    EXPECT_FALSE(c.TakeDue());
    clock.now += 70;
    EXPECT_EQ(c.DueInMs(), 0);
    EXPECT_TRUE(c.TakeDue());
    EXPECT_FALSE(c.Waiting());
    // The interval now counts from that act.
    clock.now += 50;
    EXPECT_FALSE(c.Offer());
    // The release lets the waiting change through before its time, once.
    EXPECT_TRUE(c.TakeWaiting());
    EXPECT_FALSE(c.TakeWaiting());
    EXPECT_FALSE(c.TakeDue());
}

// After the clock steps back 200 ms, the next offer goes at once. Once the clock steps back again,
// the waiting change is due at 0 instead of being held until the clock catches up.
TEST(CoalescerTest, ClockGoingBackDoesNotHoldAChangeForever) {
    ManualClock clock;
    pages::Coalescer c(500, clock.Fn());
    EXPECT_TRUE(c.Offer());
    clock.now -= 200;
    EXPECT_TRUE(c.Offer());
    clock.now += 10;
    EXPECT_FALSE(c.Offer());
    clock.now -= 100;
    EXPECT_EQ(c.DueInMs(), 0);
    EXPECT_TRUE(c.TakeDue());
}

struct Log {
    std::vector<int> sent, saved;
    int value = 0;
};

// The callbacks read log.value when they run, so sent and saved record which value each send and
// save saw.
pages::ChangePacer::Work WorkOf(Log& log, const void* target, int kind = 0) {
    return {target, kind, [&log] { log.sent.push_back(log.value); },
            [&log] { log.saved.push_back(log.value); }};
}

// A 40-step drag over one second, as a person's mouse gives it, with the
// timer run at every step.
TEST(ChangePacerTest, DragSendsTenTimesASecondSavesTwiceAndKeepsTheLastValue) {
    ManualClock clock;
    pages::ChangePacer pacer(100, 500, clock.Fn());
    Log log;
    const int target = 0;
    // Forty moves 25 ms apart span one second, so a 100 ms send interval gives about ten sends and
    // a 500 ms save interval about two saves; the bounds allow one either way.
    for (int step = 1; step <= 40; ++step) {
        log.value = step;
        pacer.Changed(WorkOf(log, &target));
        clock.now += 25;
        pacer.RunDue();
    }
    // Released 25 ms after the last move.
    pacer.Flush();
    EXPECT_LE(log.sent.size(), 11u);
    EXPECT_GE(log.sent.size(), 9u);
    EXPECT_LE(log.saved.size(), 4u);
    ASSERT_FALSE(log.sent.empty());
    ASSERT_FALSE(log.saved.empty());
    EXPECT_EQ(log.sent.back(), 40);
    EXPECT_EQ(log.saved.back(), 40);
    EXPECT_EQ(log.sent.front(), 1);  // the first move reaches the device at once
    EXPECT_FALSE(pacer.Waiting());
    EXPECT_EQ(pacer.NextDueInMs(), -1);
}

TEST(ChangePacerTest, LastChangeGoesWhenItsTimeComesWithoutARelease) {
    ManualClock clock;
    pages::ChangePacer pacer(100, 500, clock.Fn());
    Log log;
    const int target = 0;
    log.value = 1;
    pacer.Changed(WorkOf(log, &target));
    clock.now += 10;
    log.value = 2;
    pacer.Changed(WorkOf(log, &target));
    // Value 1 went at 1000; value 2 arrived at 1010 and waits until 1100, which is 90 ms away.
    EXPECT_EQ(pacer.NextDueInMs(), 90);
    clock.now += 90;
    pacer.RunDue();
    EXPECT_EQ(log.sent, (std::vector<int>{1, 2}));
    EXPECT_EQ(log.saved, (std::vector<int>{1}));
    // The first save ran at 1000, so the next is due 500 ms later, 400 ms after 1100.
    EXPECT_EQ(pacer.NextDueInMs(), 400);
    clock.now += 400;
    pacer.RunDue();
    EXPECT_EQ(log.saved, (std::vector<int>{1, 2}));
    // Nothing is sent or saved twice.
    clock.now += 1000;
    pacer.RunDue();
    pacer.Flush();
    EXPECT_EQ(log.sent.size(), 2u);
    EXPECT_EQ(log.saved.size(), 2u);
}

TEST(ChangePacerTest, ChangeOfAnotherTargetFirstFinishesTheWaitingOne) {
    ManualClock clock;
    pages::ChangePacer pacer(100, 500, clock.Fn());
    Log a, b;
    // Both values are 0, but the targets are distinct objects with their own addresses.
    const int deviceA = 0, deviceB = 0;
    a.value = 1;
    pacer.Changed(WorkOf(a, &deviceA));
    clock.now += 10;
    a.value = 2;
    pacer.Changed(WorkOf(a, &deviceA));
    b.value = 7;
    // A change for another target first sends and saves the value still waiting for deviceA.
    pacer.Changed(WorkOf(b, &deviceB));
    EXPECT_EQ(a.sent.back(), 2);
    EXPECT_EQ(a.saved.back(), 2);
    // Another kind of change of the same device, too.
    b.value = 8;
    // A different kind for the same target counts as another change stream as well.
    pacer.Changed(WorkOf(b, &deviceB, 1));
    pacer.Flush();
    EXPECT_EQ(b.saved.back(), 8);
    EXPECT_EQ(b.sent.back(), 8);
}

}  // namespace
