// A drag through the pacer the lighting page uses (100 ms for the device,
// 500 ms for the profile file): how many sends and file writes a second of
// dragging costs, at a mouse's usual event rates, and what one change costs
// the UI thread. The clock is simulated, so the counts do not depend on the
// machine.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "pages/change_pacer.h"

namespace {

// state.range(0): milliseconds between the drag's move events.
void BM_DragSendsAndWrites(benchmark::State& state) {
    const uint64_t stepMs = static_cast<uint64_t>(state.range(0));
    constexpr uint64_t kDragMs = 10000;
    uint64_t sends = 0;
    uint64_t writes = 0;
    for (auto _ : state) {
        uint64_t now = 0;
        pages::ChangePacer pacer(100, 500, [&now] { return now; });
        sends = writes = 0;
        int marker = 0;
        for (now = 0; now < kDragMs; now += stepMs) {
            pacer.RunDue();  // the page's timer
            pacer.Changed({&marker, 1, [&sends] { ++sends; }, [&writes] { ++writes; }});
        }
        pacer.Flush();  // the release
        benchmark::DoNotOptimize(sends + writes);
    }
    const double seconds = static_cast<double>(kDragMs) / 1000.0;
    state.counters["sends_per_s"] = static_cast<double>(sends) / seconds;
    state.counters["writes_per_s"] = static_cast<double>(writes) / seconds;
    state.counters["events_per_s"] = 1000.0 / static_cast<double>(stepMs);
}
BENCHMARK(BM_DragSendsAndWrites)->Arg(1)->Arg(8)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
