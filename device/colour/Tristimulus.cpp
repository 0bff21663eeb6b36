/*
 * Turns a band array into X, Y and Z by weighted sums. Callers pass raw indices through
 * TakeIlluminantObserver first, since ComputeTristimulus indexes its tables unchecked. That
 * function has a direct route for two illuminants and a general one that normalises itself.
 */
#include "colour/ColourMath.h"
#include "colour/ColourTables.h"

#include <cstdint>

namespace kandrel {

bool TakeIlluminantObserver(int illuminant, int observer, int& illuminantIndex, int& observerIndex)
{
    // Only the low byte counts: 257 becomes 1 and -1 becomes 255. Both outputs are written even
    // when the result is false.
    illuminantIndex = static_cast<std::uint8_t>(illuminant);
    observerIndex = static_cast<std::uint8_t>(observer);
    return illuminantIndex < kIlluminantCount && observerIndex < kObserverCount;
}

void ComputeTristimulus(int illuminant, int observer, const double* bands, double xyz[3])
{
    if (observer == kObserver2 && (illuminant == kIlluminantD65 || illuminant == kIlluminantD50)) {
        // Tabulated weighting factors already carry the normalisation.
        const auto& w = kWeights2Degree[illuminant == kIlluminantD65 ? 0 : 1];
        const double* r = bands + kWeightFirstSlot;
        double x = 0, y = 0, z = 0;
        for (int k = 0; k < kWeightBands; ++k) {
            x += w[0][k] * r[k];
            y += w[1][k] * r[k];
            z += w[2][k] * r[k];
        }
        xyz[0] = x;
        xyz[1] = y;
        xyz[2] = z;
        return;
    }
    const double* s = kIlluminantSpd[illuminant];
    const auto& cmf = kObserverCmf[observer];
    const double* r = bands + kTableFirstSlot;
    double x = 0, y = 0, z = 0, norm = 0;
    for (int k = 0; k < kTableBands; ++k) {
        const double sr = s[k] * r[k];
        x += sr * cmf[0][k];
        y += sr * cmf[1][k];
        z += sr * cmf[2][k];
        norm += s[k] * cmf[1][k];
    }
    // Scales so that a sample with the value 1 in every band gets Y = 100; one with 0.5 throughout
    // gets 50.
    const double scale = 100.0 / norm;
    xyz[0] = x * scale;
    xyz[1] = y * scale;
    xyz[2] = z * scale;
}

void CalculateXYZ(int illuminant, int observer, ZudiruvData& record)
{
    // Clears derived values first, so none from an earlier calculation remains beside the new XYZ.
    record.XYZ[0] = record.XYZ[1] = record.XYZ[2] = 0.0;
    for (int i = 3; i <= ZUDIRUV_INDEX_B; ++i)
        record.d[i] = ZUDIRUV_INVALID_VALUE;
    record.Delta_E = ZUDIRUV_INVALID_VALUE;
    record.Marker = ZUDIRUV_INVALID_VALUE;
    ComputeTristimulus(illuminant, observer, record.Bands, record.XYZ);
}

} // namespace kandrel
