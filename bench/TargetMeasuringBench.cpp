// Host time of measuring a whole 49 x 33 target (1,617 patches) on the simulated table, whose
// replies come without any mechanical delay: wall time per patch, and the CPU time the calling
// thread (the library: it runs no threads of its own) spends per patch. The simulator runs in its
// own process, so its work shows in the wall time only.
#include "../tests/device/control/LineMeasuringRig.h"
#include "../tests/support/SimulatorFixture.h"
#include "kandrel/lines.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

namespace {

constexpr int kColumns = 49;
constexpr int kRows = 33;
constexpr int kPatches = kColumns * kRows;

double ThreadCpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_MeasureTarget49x33(benchmark::State& state)
{
    using namespace tessora::test;
    SimulatorProcess sim("t100");
    LinkTestDevice device;
    ZudiruvTarget target{};
    if (!sim.Started() || device->ParseFile(&target, nullptr) != 1 || !device.ConnectTcp(sim.tcpPort, 695) ||
        !PrepareTable(device) || !LayTarget(device, target, kColumns, kRows) ||
        sim.Control("chart 1000 500 3000 500 3000 2500 49 33") != "ok") {
        state.SkipWithError("simulator or target set-up failed");
        return;
    }
    double wall = 0.0, cpu = 0.0;
    int measured = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuSeconds();
        const int result = Zudiruv_MeasureTarget_d(&target, &*device);
        cpu += ThreadCpuSeconds() - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (result != 1) {
            state.SkipWithError("MeasureTarget failed");
            break;
        }
        measured += kPatches;
        // The simulator keeps a transcript of every command; start each pass with an empty one.
        state.PauseTiming();
        sim.Control("clear");
        state.ResumeTiming();
    }
    if (measured > 0) {
        state.counters["wall_ms_per_patch"] = wall * 1e3 / measured;
        state.counters["host_cpu_ms_per_patch"] = cpu * 1e3 / measured;
    }
    kandrel::FreeTarget(&target);
}

} // namespace

BENCHMARK(BM_MeasureTarget49x33)->Unit(benchmark::kMillisecond)->Iterations(3);
