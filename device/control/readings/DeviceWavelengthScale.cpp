// The device's pixel/wavelength conversion: the colour core's scale filled with the device's
// coefficients and its position cache.
#include "object/ZudiruvOperations.h"
#include "colour/RawToSpectrum.h"

// ---- Conversions of a device (its coefficients and cache) ----

namespace {

// Fills the colour core's wavelength scale from the device's fit settings and passes each pixel or
// wavelength conversion on to it. The scale is built anew for every call, but it points to the
// protocol's one LambdaCache, which lives on between calls. ResetSpectralCache empties that cache
// together with the resampling kernel.
kandrel::WavelengthScale ScaleOf(CZudiruvOperations& device, int modelCode, const char* serial, double firmware)
{
    kandrel::WavelengthScale s;
    s.modelCode = modelCode;
    s.fitOrder = device.corrections.s_nFitOrder;
    s.a0 = device.corrections.s_fA0;
    s.a1 = device.corrections.s_fA1;
    s.a2 = device.corrections.s_fA2;
    s.coef = device.corrections.s_fCoef;
    s.serial = serial;
    s.firmware = firmware;
    s.cache = &device.Protocol.LambdaCache;
    return s;
}

} // namespace

double CZudiruvOperations::DnrToLambda(int pixel, int modelCode)
{
    return ScaleOf(*this, modelCode, identity.s_pSerialNumber, Protocol.nFirmwareVersion).Wavelength(pixel);
}

double CZudiruvOperations::fDnrToLambda(double pixel, int modelCode)
{
    return ScaleOf(*this, modelCode, identity.s_pSerialNumber, Protocol.nFirmwareVersion).Wavelength(pixel);
}

// Serial number and firmware come from the caller here, while the fit coefficients are still those
// of this device.
double CZudiruvOperations::LambdaToDnr(double nm, int modelCode, const char* serial, double firmware)
{
    return ScaleOf(*this, modelCode, serial, firmware).Pixel(nm);
}

kandrel::WavelengthScale CMeasuringProtocol::Scale()
{
    return ScaleOf(*Owner, nModelCode, Owner->identity.s_pSerialNumber, nFirmwareVersion);
}

void CMeasuringProtocol::ResetSpectralCache()
{
    LambdaCache.fill(kandrel::kUncachedPosition);
    KernelHalfWidth = 0;
    for (auto& row : KernelWeights)
        row.fill(0);
    KernelWeightSums.fill(0);
    // The cleared flag makes the next ResamplePixelRatios, ResampleCounts or CalculateAll build
    // the kernel again.
    bKernelBuilt = 0;
}
