// The protocol's steps from raw counts to a spectrum: the colour core's functions run on the device's
// record with its dark, kernel and resampling settings.
#include "object/ZudiruvOperations.h"
#include "colour/RawToSpectrum.h"
#include "colour/SystematicErrors.h"

void CMeasuringProtocol::SubtractDark()
{
    kandrel::SubtractDark(Owner->measuring.s_ZudiruvData, Owner->calibration.s_bNoDark != 0);
}

// The kernel depends on Scale() and is kept until bKernelBuilt is cleared. Whoever changes the
// scale has to clear the flag, or both resampling steps go on using the old weights.
void CMeasuringProtocol::BuildResamplingKernel()
{
    KernelHalfWidth = static_cast<std::int16_t>(kandrel::BuildResamplingKernel(Scale(), KernelWeights, KernelWeightSums));
    bKernelBuilt = 1;
}

void CMeasuringProtocol::ResamplePixelRatios()
{
    // Builds on first use, so callers need not prepare the kernel.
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

// Runs the chain from raw counts to colour values on the current record. Each step overwrites or
// extends what the one before left there, so the order matters and a second run needs fresh
// counts.
int CMeasuringProtocol::CalculateAll()
{
    CZudiruvOperations& device = *Owner;
    SubtractDark();
    // The matrix method works on pixel counts and so must precede either kind of resampling. The
    // neighbourhood method needs resampled signals and therefore waits for ResampleCounts below.
    if (Caps.matrixStraylight)
        CompensateStraylight();
    if (device.Protocol.Caps.wavelengthDivision) {
        ResampleCounts();
        if (!Caps.matrixStraylight)
            CompensateStraylight();
        ComputeReflectance();
    } else {
        ResamplePixelRatios();
    }
    // An overload is only reported; the calculation continues and the result is still 1.
    if (kandrel::HasAmplifierOverload(device.measuring.s_ZudiruvData, nModelCode))
        ReportError(0x303, "Warning: Amplifier overload. Please decrease integration time.\n", nullptr);
    // BpFlags[0] is the main switch and is tested only here, since CorrectSpectrum reads just the
    // other two. While it is 0, the smoothing selected by BpFlags[2] does not run either.
    if (BpFlags[0] != 0)
        CorrectSystematicErrors();
    device.CalculateColorVal(device.conditions.s_nIlluminant, device.conditions.s_nObserver);
    if (device.measuring.s_bLogVal)
        WriteAdcDebugFiles();
    return 1;
}

void CMeasuringProtocol::CorrectSystematicErrors()
{
    kandrel::CorrectSpectrum(Owner->measuring.s_ZudiruvData.Spectrum, BpFlags.data(), BpCoefficients, BpNormalisation.data());
}
