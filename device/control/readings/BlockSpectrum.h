// The road of a decoded block to its spectrum and colour values, as values: the block (the raw,
// dark and white counts, white signal and white standard the record carries) and what the unit's
// calibration gives the road go in, the finished record comes out. The colour core does the maths;
// the road holds the order of its steps for each kind of unit.
#pragma once

#include "colour/RawToSpectrum.h"
#include "colour/Straylight.h"
#include "colour/SystematicErrors.h"
#include "kandrel/records.h"

class CMeasuringProtocol;

namespace kandrel {

struct SpectrumCalibration {
    bool noDark = false;
    bool matrixStraylight = false;   // straylight works on the pixel counts, before resampling
    bool wavelengthDivision = false; // counts are resampled, then divided by the white signal
    int modelCode = 50;
    WavelengthScale scale;
    const KernelWeightTable* kernelWeights = nullptr;
    KernelSumTable* kernelSums = nullptr; // an empty row's sum is read, and kept, as 1
    ResampleSettings resampling;
    bool extrapolate = false;
    bool straylightOn = false;
    double k1 = 0.0, k2 = 0.0, k3 = 0.0;      // the neighbourhood method
    const StraylightMatrix* matrix = nullptr; // the matrix method; null leaves the counts as they are
    int matrixVariant = 0;
    double matrixWeight = 0.0; // the weight of the light from outside the band
    const std::int32_t* correctionFlags = nullptr; // systematic errors; none while flags[0] is 0
    const CorrectionCoefficients* correction = nullptr;
    const double* correctionNormalisation = nullptr;
    int illuminant = 0;
    int observer = 0;
    bool densityCorrectionA = false; // status A densities above 2.0 scaled by the factor beyond 2.0
    double densityFactorA = 1.0;
};

struct BlockSpectrum {
    ZudiruvData record;
    bool neighbourhoodStraylight = false; // the neighbourhood method compensated the signal
    bool amplifierOverload = false;
};

BlockSpectrum SpectrumOfBlock(const ZudiruvData& block, const SpectrumCalibration& calibration);

// The straylight step of the road on a record in place; true when the neighbourhood method ran.
bool CompensateStraylight(ZudiruvData& record, const SpectrumCalibration& calibration);

// What the protocol's unit gives the road: its settings, capabilities, kernel and correction tables,
// without the straylight matrix (read from a file, so loaded only where the road needs it) and
// without building the kernel.
SpectrumCalibration CalibrationOf(CMeasuringProtocol& protocol);

// The unit's straylight matrix: "<serial>.dat" in the library's folder, the built-in one for the
// default unit and in place of a file that is missing or unreadable (logged once per file). A unit
// without a serial number becomes the default unit.
StraylightMatrix UnitStraylightMatrix(CMeasuringProtocol& protocol);

} // namespace kandrel
