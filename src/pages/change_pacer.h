// Pacing of a stream of changes: a drag changes a setting many times a
// second, while the device needs only a few of them and every profile save
// rewrites a whole file. The value itself is applied at once; sending and
// saving are let through at most once per interval, and the last change is
// never dropped: it goes when its interval is over, or at the release.
#pragma once

#include <cstdint>
#include <functional>

namespace pages {

// Milliseconds from any fixed start; tests pass a clock of their own.
using MsClock = std::function<uint64_t()>;
uint64_t SteadyMs();

class Coalescer {
  public:
    explicit Coalescer(uint32_t intervalMs, MsClock clock = SteadyMs);

    // A change arrived. True: act on it now (counted as done). False: it
    // waits until TakeDue or TakeWaiting lets it through.
    bool Offer();
    // True (and counted as done) when a waiting change's interval is over.
    bool TakeDue();
    // True (and counted as done) when a change waits, due or not.
    bool TakeWaiting();
    bool Waiting() const { return waiting_; }
    // Milliseconds until the waiting change is due (0: now); -1 when none waits.
    int64_t DueInMs() const;

  private:
    void Acted(uint64_t now);

    uint32_t interval_;
    MsClock clock_;
    bool acted_ = false;
    uint64_t lastAct_ = 0;
    bool waiting_ = false;
};

// One target's send and save, each paced by its own coalescer. A change for
// another target (another device, or another kind of change) first lets
// everything the previous one left waiting through.
class ChangePacer {
  public:
    struct Work {
        const void* target = nullptr;  // compared only: which device
        int kind = 0;                  // which kind of change
        std::function<void()> send;
        std::function<void()> save;
    };

    ChangePacer(uint32_t sendMs, uint32_t saveMs, MsClock clock = SteadyMs);

    // A change was applied in memory: send and save it now when their
    // intervals allow, else later.
    void Changed(Work work);
    // Runs the waiting send and save whose intervals are over (a timer).
    void RunDue();
    // Runs whatever waits at once (release, close, a change elsewhere).
    void Flush();
    // Milliseconds until RunDue has something to do; -1 when nothing waits.
    int64_t NextDueInMs() const;
    bool Waiting() const { return send_.Waiting() || save_.Waiting(); }

  private:
    Coalescer send_;
    Coalescer save_;
    Work work_;
};

}  // namespace pages
