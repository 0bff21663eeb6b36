/*
 * Fills the colour fields of a record from its spectrum. XYZ is computed first, and chromaticity,
 * L*a*b*, hue, L*u*v* and the colour difference all follow from it. The checked entry point
 * validates the indexes and adds the densities; the other functions use the indexes as given.
 */
#include "colour/ColourMath.h"
#include "colour/ColourTables.h"

#include <cmath>

namespace kandrel {

namespace {

// CIELAB's cube root with the linear segment near black.
double LabF(double t)
{
    // This is (6/29) cubed, about 0.008856. Both branches give 6/29 there, so the curve has no
    // step.
    constexpr double kEpsilon = 0.20689655172413793 * 0.20689655172413793 * 0.20689655172413793;
    return t > kEpsilon ? std::cbrt(t) : 7.787037037037037 * t + 0.13793103448275862;
}

} // namespace

void ComputeColourValues(int illuminant, int observer, ZudiruvData& record)
{
    CalculateXYZ(illuminant, observer, record);
    DeriveColourValues(illuminant, observer, record);
}

bool ComputeColourValuesAndDensities(int illuminant, int observer, ZudiruvData& record,
                                     const double* highDensityFactorA)
{
    int i = 0, o = 0;
    // The check comes first because the later steps index constant tables with i and o.
    if (!TakeIlluminantObserver(illuminant, observer, i, o))
        return false;
    ComputeColourValues(i, o, record);
    StoreDensities(record, highDensityFactorA);
    return true;
}

void DeriveColourValues(int illuminant, int observer, ZudiruvData& record)
{
    const double X = record.XYZ[0], Y = record.XYZ[1], Z = record.XYZ[2];

    double sum = X + Y + Z;
    // With X, Y and Z all zero this makes x, y and z come out as 0 instead of NaN.
    if (sum == 0.0)
        sum = 1e-12;
    record.xyz[0] = X / sum;
    record.xyz[1] = Y / sum;
    record.xyz[2] = Z / sum;

    const double* white = kWhitePoint[illuminant][observer];
    const double fx = LabF(X / white[0]), fy = LabF(Y / white[1]), fz = LabF(Z / white[2]);
    const double L = 116.0 * fy - 16.0;
    const double a = 500.0 * (fx - fy);
    const double b = 200.0 * (fy - fz);
    record.Lab_L = L;
    record.Lab_a = a;
    record.Lab_b = b;

    record.LCh_C = std::sqrt(a * a + b * b);
    // The hue is worked in single precision, as the stored files have always carried it.
    const double ap = a == 0.0 ? 1e-10 : a;
    const double bp = b == 0.0 ? 1e-10 : b;
    // The arctangent only spans -90 to 90 degrees, so the signs restore the quadrant: a = -1, b =
    // -1 gives 45 + 180 = 225, and a = 1, b = -1 gives -45 + 360 = 315.
    float hue = static_cast<float>(std::atan(bp / ap)) * 180.0f / 3.1415927f;
    if (ap <= 0.0)
        hue += 180.0f;
    else if (bp < 0.0)
        hue += 360.0f;
    record.LCh_h = hue;

    // Black has no chromaticity; it keeps the invalid marker instead of non-finite values.
    const double denominator = X + 15.0 * Y + 3.0 * Z;
    if (denominator != 0.0) {
        record.Luv_u = 13.0 * L * (4.0 * X / denominator - kLuvWhite[illuminant][0]);
        record.Luv_v = 13.0 * L * (9.0 * Y / denominator - kLuvWhite[illuminant][1]);
    }

    // The reference L*, a* and b* must be in the record beforehand; the result is the plain
    // Euclidean distance.
    const double dL = L - record.Ref_L, da = a - record.Ref_a, db = b - record.Ref_b;
    record.Delta_E = std::sqrt(dL * dL + da * da + db * db);
}

} // namespace kandrel
