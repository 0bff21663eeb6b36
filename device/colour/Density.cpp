#include "colour/ColourMath.h"
#include "colour/ColourTables.h"

#include <array>
#include <cmath>

namespace kandrel {

namespace {

struct DensityWeights {
    // 10^q per channel and band, and the sum per channel.
    double w[kDensityChannels][kTableBands];
    double sum[kDensityChannels];
};

DensityWeights MakeWeights()
{
    DensityWeights t{};
    for (int c = 0; c < kDensityChannels; ++c) {
        for (int k = 0; k < kTableBands; ++k) {
            // An empty entry (0.000) weighs 1 against 100000 at the peak, as the tables are read.
            t.w[c][k] = std::pow(10.0, kDensityLogProducts[c / 3][c % 3][k]);
            t.sum[c] += t.w[c][k];
        }
    }
    return t;
}

const DensityWeights& Weights()
{
    static const DensityWeights weights = MakeWeights();
    return weights;
}

// Three decimals, half away from zero; magnitudes below 0.001 become 0.
double RoundDensity(double d)
{
    double whole = 0.0;
    const double fraction = std::modf(1000.0 * d, &whole);
    if (fraction >= 0.5)
        whole += 1.0;
    else if (fraction <= -0.5)
        whole -= 1.0;
    const double r = whole / 1000.0;
    return std::fabs(r) < 0.001 ? 0.0 : r;
}

} // namespace

void ComputeDensities(const double* bands, double densities[kDensityChannels])
{
    const DensityWeights& t = Weights();
    const double* r = bands + kTableFirstSlot;
    for (int c = 0; c < kDensityChannels; ++c) {
        double s = 0.0;
        for (int k = 0; k < kTableBands; ++k)
            s += t.w[c][k] * r[k];
        // A black or negative spectrum would have no finite density; 10 is far beyond any print.
        const double ratio = std::fmax(s / t.sum[c], 1e-10);
        densities[c] = RoundDensity(-std::log10(ratio));
    }
}

void StoreDensities(ZudiruvData& record, const double* highDensityFactorA)
{
    double d[kDensityChannels];
    ComputeDensities(record.Bands, d);
    if (highDensityFactorA) {
        for (int c = 0; c < 3; ++c)
            if (d[c] > 2.0)
                d[c] = 2.0 + (d[c] - 2.0) * *highDensityFactorA;
    }
    double* targets[kDensityTables] = {record.Density_A, record.Density_M, record.Density_T,
                                       record.Density_E, record.Density_I,
                                       &record.d[ZUDIRUV_INDEX_DENSITY_VIS]};
    for (int table = 0; table < kDensityTables; ++table)
        for (int c = 0; c < 3; ++c)
            targets[table][c] = d[table * 3 + c];
}

} // namespace kandrel
