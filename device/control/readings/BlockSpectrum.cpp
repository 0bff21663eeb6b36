/*
 * Turns a raw data block into a spectrum with colour values and densities, working on a copy so
 * that the block stays unchanged. CalibrationOf gathers the settings from the protocol and its
 * owner, and SpectrumOfBlock runs the steps in a fixed order from dark subtraction to densities.
 * Straylight is handled at one of two points: the matrix works on pixel counts before resampling,
 * the neighbourhood method on the resampled bands.
 */
#include "control/BlockSpectrum.h"
#include "object/ZudiruvOperations.h"
#include "colour/ColourMath.h"

namespace kandrel {

namespace {

void ApplyMatrix(ZudiruvData& record, const StraylightMatrix& matrix, int variant, double weight)
{
    double y[ZUDIRUV_PIXELS], o[ZUDIRUV_PIXELS];
    for (int p = 0; p < ZUDIRUV_PIXELS; ++p)
        y[p] = o[p] = record.Dark_Corrected_Counts[p];
    if (variant == 1) {
        // If variant 1 reports failure, the counts stay as they were, since they are written back
        // only below.
        if (!ApplyMatrixVariant1(matrix, y, o, weight))
            return;
    } else {
        ApplyMatrixVariant0(matrix, y, o, weight);
    }
    for (int p = 0; p < ZUDIRUV_PIXELS; ++p) {
        const double v = o[p];
        // Converting a double outside the range of the unsigned type is undefined, so negative
        // results become 0 and too large ones the maximum. Fractions are cut: 12.9 becomes 12.
        record.Dark_Corrected_Counts[p] = v > 0.0 ? (v < 4294967295.0 ? static_cast<std::uint32_t>(v) : 4294967295u) : 0u;
    }
}

} // namespace

// Returns true only when the neighbourhood method ran; the matrix method returns false even after
// changing the counts.
bool CompensateStraylight(ZudiruvData& record, const SpectrumCalibration& c)
{
    if (!c.straylightOn)
        return false;
    if (c.matrixStraylight) {
        if (c.matrix)
            ApplyMatrix(record, *c.matrix, c.matrixVariant, c.matrixWeight);
        return false;
    }
    CompensateNeighbourhood(record.Bands, c.k1, c.k2, c.k3);
    return true;
}

BlockSpectrum SpectrumOfBlock(const ZudiruvData& block, const SpectrumCalibration& c)
{
    BlockSpectrum out{block};
    ZudiruvData& r = out.record;
    SubtractDark(r, c.noDark);
    if (c.matrixStraylight)
        CompensateStraylight(r, c);
    // The neighbourhood method needs the bands that ResampleCounts leaves, so it runs between
    // resampling and reflectance. The pixel ratio branch does not use it.
    if (c.wavelengthDivision) {
        ResampleCounts(r, c.scale, *c.kernelWeights, *c.kernelSums, c.resampling.halfWidth);
        if (!c.matrixStraylight)
            out.neighbourhoodStraylight = CompensateStraylight(r, c);
        ComputeReflectance(r, c.resampling.reflection, c.extrapolate, c.modelCode);
    } else {
        ResamplePixelRatios(r, c.scale, *c.kernelWeights, *c.kernelSums, c.resampling);
    }
    // Judged before the systematic correction changes the spectrum.
    out.amplifierOverload = HasAmplifierOverload(r, c.modelCode);
    if (c.correctionFlags && c.correctionFlags[0] != 0)
        CorrectSpectrum(r.Spectrum, c.correctionFlags, *c.correction, c.correctionNormalisation);
    ComputeColourValuesAndDensities(c.illuminant, c.observer, r, c.densityCorrectionA ? &c.densityFactorA : nullptr);
    return out;
}

// The result points into the protocol object for kernels, flags and coefficients instead of
// copying them. It must not outlive that object, and later changes to those tables show through.
SpectrumCalibration CalibrationOf(CMeasuringProtocol& p)
{
    const CZudiruvOperations& d = *p.Owner;
    SpectrumCalibration c;
    c.noDark = d.calibration.s_bNoDark != 0;
    c.matrixStraylight = p.Caps.matrixStraylight;
    c.wavelengthDivision = p.Caps.wavelengthDivision;
    c.modelCode = p.nModelCode;
    c.scale = p.Scale();
    c.kernelWeights = &p.KernelWeights;
    c.kernelSums = &p.KernelWeightSums;
    c.resampling.halfWidth = p.KernelHalfWidth;
    c.resampling.smoothing = d.corrections.nSmoothingMode;
    c.resampling.reflection = d.measuring.MeasuringMode == 1;
    c.extrapolate = d.corrections.s_Extrapolate == 1;
    c.straylightOn = d.corrections.s_nStraylightOn != 0;
    c.k1 = d.corrections.s_fK1;
    c.k2 = d.corrections.s_fK2;
    c.k3 = d.corrections.s_fK3;
    c.matrixVariant = d.corrections.s_nCorrMode == 1 ? 1 : 0;
    // s_fK2 has two uses: the weight of matrix variant 0 here, and the second neighbourhood
    // coefficient above.
    c.matrixWeight = c.matrixVariant == 1 ? d.corrections.s_fCorrFactor : d.corrections.s_fK2;
    c.correctionFlags = p.BpFlags.data();
    c.correction = &p.BpCoefficients;
    c.correctionNormalisation = p.BpNormalisation.data();
    c.illuminant = d.conditions.s_nIlluminant;
    c.observer = d.conditions.s_nObserver;
    c.densityCorrectionA = p.HighDensityFactorA(c.densityFactorA) != nullptr;
    return c;
}

} // namespace kandrel
