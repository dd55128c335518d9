/*
 * Paces sends and saves. Each Coalescer keeps the time of its last let-through action and whether
 * a change waits, and ChangePacer pairs one for sending with one for saving over the latest Work.
 * Changed offers every change to both. RunDue, which a timer set from NextDueInMs drives, lets
 * through waits whose interval is over, and Flush lets through every wait.
 */
#include "pages/change_pacer.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace pages {

uint64_t SteadyMs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

Coalescer::Coalescer(uint32_t intervalMs, MsClock clock)
    : interval_(intervalMs), clock_(clock ? std::move(clock) : MsClock(SteadyMs)) {}

void Coalescer::Acted(uint64_t now) {
    acted_ = true;
    lastAct_ = now;
    waiting_ = false;
}

bool Coalescer::Offer() {
    const uint64_t now = clock_();
    // A clock that went back counts as a whole interval passed.
    if (!acted_ || now < lastAct_ || now - lastAct_ >= interval_) {
        Acted(now);
        return true;
    }
    waiting_ = true;
    return false;
}

bool Coalescer::TakeDue() {
    if (!waiting_ || DueInMs() != 0)
        return false;
    Acted(clock_());
    return true;
}

bool Coalescer::TakeWaiting() {
    if (!waiting_)
        return false;
    Acted(clock_());
    return true;
}

int64_t Coalescer::DueInMs() const {
    if (!waiting_)
        return -1;
    const uint64_t now = clock_();
    if (now < lastAct_ || now - lastAct_ >= interval_)
        return 0;
    // Example: interval 100, last act at 1000, now 1030 gives 70.
    return static_cast<int64_t>(interval_ - (now - lastAct_));
}

ChangePacer::ChangePacer(uint32_t sendMs, uint32_t saveMs, MsClock clock)
    : send_(sendMs, clock), save_(saveMs, clock) {}

void ChangePacer::Changed(Work work) {
    // Flush runs before work_ is replaced, so a waiting send or save still calls the previous
    // target's functions.
    if (work.target != work_.target || work.kind != work_.kind)
        Flush();
    work_ = std::move(work);
    if (send_.Offer() && work_.send)
        work_.send();
    if (save_.Offer() && work_.save)
        work_.save();
}

void ChangePacer::RunDue() {
    // Copies: a send may lead to another change that replaces the work.
    const Work work = work_;
    if (send_.TakeDue() && work.send)
        work.send();
    if (save_.TakeDue() && work.save)
        work.save();
}

void ChangePacer::Flush() {
    const Work work = work_;
    if (send_.TakeWaiting() && work.send)
        work.send();
    if (save_.TakeWaiting() && work.save)
        work.save();
}

int64_t ChangePacer::NextDueInMs() const {
    const int64_t a = send_.DueInMs();
    const int64_t b = save_.DueInMs();
    if (a < 0)
        return b;
    if (b < 0)
        return a;
    // A side with nothing waiting (-1) is ignored; send due in 40 and save in 10 gives 10.
    return std::min(a, b);
}

}  // namespace pages
