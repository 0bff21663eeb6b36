// The gamut hull: building the surface of 10,000 random Lab points, of the profile samples of a
// CMYK output profile (as the gamut viewer samples it), and of a 1,617-patch CMYK chart (49 x 33)
// printed through that profile.
#include "../tests/app/analyzer/gamut/GamutCloud.h"

#include "analyzer/ProfileGamutSamples.h"
#include "gamut/Gamut.h"

#include <QFile>

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <array>
#include <cstdio>

namespace {

QByteArray cmykProfile()
{
    QFile file(QStringLiteral(TESSORA_PROFILES_DIR "/OutputCMYK.icc"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Tints of an IT8.7/4-sized chart: C, M, Y on a 7-step grid at four black levels, then grey and
// single-ink ramps until the chart holds 1,617 patches.
std::vector<GamutLab> chartThroughProfile(const QByteArray& profileBytes)
{
    cmsHPROFILE profile = cmsOpenProfileFromMem(profileBytes.constData(), static_cast<cmsUInt32Number>(profileBytes.size()));
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM transform = cmsCreateTransform(profile, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    std::vector<GamutLab> rows;
    const double steps[] = {0, 10, 20, 40, 60, 80, 100};
    const double blacks[] = {0, 20, 40, 70};
    for (double k : blacks)
        for (double c : steps)
            for (double m : steps)
                for (double y : steps)
                    if (rows.size() < 1617) {
                        const std::array<double, 4> cmyk{c, m, y, k};
                        cmsCIELab out{};
                        cmsDoTransform(transform, cmyk.data(), &out, 1);
                        rows.push_back({out.L, out.a, out.b});
                    }
    for (int i = 0; rows.size() < 1617; ++i) {
        const std::array<double, 4> cmyk{(i % 4 == 0) ? i % 101 : 0.0, (i % 4 == 1) ? i % 101 : 0.0, (i % 4 == 2) ? i % 101 : 0.0, (i % 4 == 3) ? i % 101 : 0.0};
        cmsCIELab out{};
        cmsDoTransform(transform, cmyk.data(), &out, 1);
        rows.push_back({out.L, out.a, out.b});
    }
    cmsDeleteTransform(transform);
    cmsCloseProfile(lab);
    cmsCloseProfile(profile);
    return rows;
}

void buildHull(benchmark::State& state, const std::vector<GamutLab>& points)
{
    int surface = 0;
    for (auto _ : state) {
        Gamut gamut(15);
        for (const GamutLab& p : points)
            gamut.addPoint(p);
        if (!gamut.buildSurface())
            state.SkipWithError("hull build failed");
        surface = gamut.surfaceCount();
        benchmark::DoNotOptimize(surface);
    }
    state.counters["points"] = static_cast<double>(points.size());
    state.counters["surface_vertices"] = surface;
}

void BM_HullRandomPoints(benchmark::State& state)
{
    // Uniform in the Lab box, not gamut-shaped: the worst case for thinning.
    std::mt19937 random(42);
    std::uniform_real_distribution<double> L(0, 100), ab(-128, 127);
    std::vector<GamutLab> points;
    for (int i = 0; i < 10000; ++i)
        points.push_back({L(random), ab(random), ab(random)});
    buildHull(state, points);
}
BENCHMARK(BM_HullRandomPoints)->Unit(benchmark::kMillisecond);

void BM_HullCmykProfileSamples(benchmark::State& state)
{
    const auto samples = profileGamutSamples(cmykProfile());
    if (!samples) {
        state.SkipWithError("no CMYK profile in " TESSORA_PROFILES_DIR);
        return;
    }
    buildHull(state, *samples);
}
BENCHMARK(BM_HullCmykProfileSamples)->Unit(benchmark::kMillisecond);

void BM_HullChart1617(benchmark::State& state)
{
    const QByteArray profile = cmykProfile();
    if (profile.isEmpty()) {
        state.SkipWithError("no CMYK profile in " TESSORA_PROFILES_DIR);
        return;
    }
    buildHull(state, chartThroughProfile(profile));
}
BENCHMARK(BM_HullChart1617)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
