// Host time of measuring a whole 49 x 33 target (1,617 patches) on the simulated table, whose
// replies come without any mechanical delay: wall time per patch, and the CPU time the calling
// thread (the library: it runs no threads of its own) spends per patch. The simulator runs in its
// own process, so its work shows in the wall time only.
#include "MeasuringBench.h"
#include "../tests/device/control/LineMeasuringRig.h"
#include "../tests/support/SimulatorFixture.h"
#include "kandrel/lines.h"

namespace {

using bench::kColumns;
using bench::kRows;

void BM_MeasureTarget49x33(benchmark::State& state)
{
    using namespace tessora::test;
    SimulatorProcess sim("t100");
    LinkTestDevice device;
    ZudiruvTarget target{};
    if (!sim.Started() || device->ParseFile(&target, nullptr) != 1 || !device.ConnectTcp(sim.tcpPort, 695) ||
        !PrepareTable(device) || !LayTarget(device, target, kColumns, kRows) ||
        sim.Control(TableChartControl(kColumns, kRows)) != "ok") {
        state.SkipWithError("simulator or target set-up failed");
        return;
    }
    bench::PerPatchTimes times;
    for (auto _ : state) {
        if (!times.Pass([&] { return Zudiruv_MeasureTarget_d(&target, &*device) == 1; })) {
            state.SkipWithError("MeasureTarget failed");
            break;
        }
        // The simulator keeps a transcript of every command; start each pass with an empty one.
        state.PauseTiming();
        sim.Control("clear");
        state.ResumeTiming();
    }
    times.Report(state, "host_cpu_ms_per_patch");
    kandrel::FreeTarget(&target);
}

} // namespace

BENCHMARK(BM_MeasureTarget49x33)->Unit(benchmark::kMillisecond)->Iterations(3);
