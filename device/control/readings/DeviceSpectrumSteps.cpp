// The protocol's steps from raw counts to a spectrum: the colour core's functions run on the device's
// record with its dark, kernel and resampling settings. The whole road of a reading is one value
// (control/BlockSpectrum.h) stored into the device's record.
#include "object/DebugMessage.h"
#include "object/ZudiruvOperations.h"
#include "control/BlockSpectrum.h"
#include "colour/RawToSpectrum.h"
#include "colour/SystematicErrors.h"

void CMeasuringProtocol::SubtractDark()
{
    kandrel::SubtractDark(Owner->measuring.s_ZudiruvData, Owner->calibration.s_bNoDark != 0);
}

void CMeasuringProtocol::BuildResamplingKernel()
{
    KernelHalfWidth = static_cast<std::int16_t>(kandrel::BuildResamplingKernel(Scale(), KernelWeights, KernelWeightSums));
    bKernelBuilt = 1;
}

void CMeasuringProtocol::ResamplePixelRatios()
{
    if (!bKernelBuilt)
        BuildResamplingKernel();
    kandrel::ResampleSettings settings;
    settings.halfWidth = KernelHalfWidth;
    settings.smoothing = Owner->corrections.nSmoothingMode;
    settings.reflection = Owner->measuring.MeasuringMode == 1;
    kandrel::ResamplePixelRatios(Owner->measuring.s_ZudiruvData, Scale(), KernelWeights, KernelWeightSums, settings);
}

void CMeasuringProtocol::ResampleCounts()
{
    if (!bKernelBuilt)
        BuildResamplingKernel();
    kandrel::ResampleCounts(Owner->measuring.s_ZudiruvData, Scale(), KernelWeights, KernelWeightSums, KernelHalfWidth);
}

void CMeasuringProtocol::ComputeReflectance()
{
    kandrel::ComputeReflectance(Owner->measuring.s_ZudiruvData, Owner->measuring.MeasuringMode == 1, Owner->corrections.s_Extrapolate == 1,
                                nModelCode);
}

int CMeasuringProtocol::CalculateAll()
{
    return CalculateAll(Owner->measuring.s_ZudiruvData);
}

int CMeasuringProtocol::CalculateAll(const ZudiruvData& block)
{
    CZudiruvOperations& device = *Owner;
    // The matrix is read before the kernel is built: a unit without a serial number becomes the
    // default unit there, and the serial number shifts the wavelength scale.
    kandrel::StraylightMatrix matrix;
    const bool matrixStraylight = device.corrections.s_nStraylightOn && Caps.matrixStraylight;
    if (matrixStraylight)
        matrix = kandrel::UnitStraylightMatrix(*this);
    if (!bKernelBuilt)
        BuildResamplingKernel();
    kandrel::SpectrumCalibration calibration = kandrel::CalibrationOf(*this);
    if (matrixStraylight)
        calibration.matrix = &matrix;

    const kandrel::BlockSpectrum spectrum = kandrel::SpectrumOfBlock(block, calibration);
    device.measuring.s_ZudiruvData = spectrum.record;
    if (spectrum.neighbourhoodStraylight)
        DebugMessage("Streulicht kompensiert\n");
    if (spectrum.amplifierOverload)
        ReportError(0x303, "Warning: Amplifier overload. Please decrease integration time.\n", nullptr);
    if (device.measuring.s_bLogVal)
        WriteAdcDebugFiles();
    return 1;
}

void CMeasuringProtocol::CorrectSystematicErrors()
{
    kandrel::CorrectSpectrum(Owner->measuring.s_ZudiruvData.Spectrum, BpFlags.data(), BpCoefficients, BpNormalisation.data());
}
