// Per-patch cost of the colour values and of the whole chain from raw counts to colour values.
#include "../tests/device/control/TestDevice.h"
#include "object/ZudiruvOperations.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// The returned device holds synthetic input only: its counts come from formulas, so every run gets
// the same numbers and no instrument is needed.
std::unique_ptr<CZudiruvOperations> MakeDevice(const char* model, int modelCode, int straylight)
{
    auto d = std::make_unique<CZudiruvOperations>(nullptr);
    tessora::test::Identify(*d, {.model = model, .modelCode = modelCode});
    d->measuring.MeasuringMode = 1;
    d->conditions.s_nIlluminant = 3;
    d->conditions.s_nObserver = 0;
    d->corrections.s_nStraylightOn = straylight;
    d->corrections.nSmoothingMode = 1;
    d->corrections.s_fK1 = 0.001;
    d->corrections.s_fK2 = 0.002;
    d->corrections.s_fK3 = 0.5;
    SetSimulatedWavelengthScale(*d, modelCode);
    ZudiruvData& r = d->measuring.s_ZudiruvData;
    for (int i = 0; i < ZUDIRUV_BANDS; ++i) {
        r.White_Standard[i] = 0.9;
        r.White_Signal[i] = 20000.0;
    }
    for (int p = 0; p < ZUDIRUV_PIXELS; ++p) {
        r.Dark_Counts[p] = 500;
        r.White_Counts[p] = 20000 + 50 * p;
        // Taking the dark 500 off again leaves between 0.2 and 0.8 of the pixel's white count. At
        // p = 0 the white is 20000, so the raw count is 500 + 0.5 * 20000 = 10500.
        r.Raw_Counts[p] = 500 + static_cast<std::uint32_t>((0.5 + 0.3 * std::sin(p / 30.0)) * r.White_Counts[p]);
    }
    return d;
}

void BM_CalculateColorVal(benchmark::State& state)
{
    auto d = MakeDevice("Pvq 1", 1000, 0);
    // One full pass before the loop derives the values from the raw counts, so the timing covers
    // CalculateColorVal alone.
    d->Protocol.CalculateAll();
    for (auto _ : state) {
        d->CalculateColorVal(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
        benchmark::DoNotOptimize(d->measuring.s_ZudiruvData.Lab_L);
    }
}
BENCHMARK(BM_CalculateColorVal)->Args({3, 0})->Args({2, 1});

// The device is built once, outside the timed loop, and its counts are not refilled between
// iterations.
void BM_CalculateAll(benchmark::State& state, const char* model, int modelCode, int straylight)
{
    auto d = MakeDevice(model, modelCode, straylight);
    for (auto _ : state) {
        d->Protocol.CalculateAll();
        benchmark::DoNotOptimize(d->measuring.s_ZudiruvData.Lab_L);
    }
}
// The second argument only labels the case; the rest become model, modelCode and straylight. This
// case and the next differ in the model string alone.
BENCHMARK_CAPTURE(BM_CalculateAll, pixel_ratio, "Pvq 1", 1000, 1);
BENCHMARK_CAPTURE(BM_CalculateAll, wavelength_division_neighbourhood, "T40", 1000, 1);
BENCHMARK_CAPTURE(BM_CalculateAll, model50_straylight_matrix, "nox", 50, 1);

} // namespace
