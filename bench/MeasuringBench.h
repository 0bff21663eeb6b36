// What the two chart-measuring benchmarks share: the 49 x 33 chart (1,617 patches) on the simulated
// table, and wall and thread CPU time summed over the timed passes and reported per patch.
#pragma once

#include "../tests/support/TableChart.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

namespace bench {

constexpr int kColumns = 49;
constexpr int kRows = 33;
constexpr int kPatches = kColumns * kRows;

inline double ThreadCpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Times passes of measuring the whole chart: the wall time, and the CPU time of the calling thread.
class PerPatchTimes {
public:
    // Runs one pass; `measure` returns whether the whole chart was measured. Counts only passes that were.
    template <typename Measure>
    bool Pass(Measure&& measure)
    {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuSeconds();
        const bool measured = measure();
        cpu_ += ThreadCpuSeconds() - cpuStart;
        wall_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (measured)
            patches_ += kPatches;
        return measured;
    }

    // The counters "wall_ms_per_patch" and `cpuCounter`, when a pass measured the chart.
    void Report(benchmark::State& state, const char* cpuCounter) const
    {
        if (patches_ == 0)
            return;
        state.counters["wall_ms_per_patch"] = wall_ * 1e3 / patches_;
        state.counters[cpuCounter] = cpu_ * 1e3 / patches_;
    }

private:
    double wall_ = 0.0;
    double cpu_ = 0.0;
    int patches_ = 0;
};

} // namespace bench
