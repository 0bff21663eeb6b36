// Exports of the colour calculation family. Plain forms work on the global device instance.
#include "kandrel/colour.h"

#include "api/Library.h"
#include "api/ZudiruvOperations.h"

namespace {

// The cast is unchecked, so the handle must really point to a CZudiruvOperations; the callers here
// test only for null.
CZudiruvOperations* Device(ZudiruvDevice handle)
{
    return static_cast<CZudiruvOperations*>(handle);
}

} // namespace

extern "C" {

KANDREL_API int Zudiruv_CalculateAll(void)
{
    // The plain forms do not test the instance, so it has to exist before the call.
    return GlobalDeviceInstance->Protocol.CalculateAll();
}

// The device handle comes last in this family, whereas the calibration exports take it first. C
// linkage keeps parameter types out of the symbol name, so a changed order would still link and go
// wrong only at run time.
KANDREL_API int Zudiruv_CalculateAll_d(ZudiruvDevice device)
{
    return device ? Device(device)->Protocol.CalculateAll() : 0;
}

KANDREL_API int Zudiruv_CalculateColorVal(int illuminant, int observer)
{
    return GlobalDeviceInstance->CalculateColorVal(illuminant, observer);
}

KANDREL_API int Zudiruv_CalculateColorVal_d(int illuminant, int observer, ZudiruvDevice device)
{
    // 0 has two meanings here: a null handle, or an illuminant or observer that the device
    // rejects.
    return device ? Device(device)->CalculateColorVal(illuminant, observer) : 0;
}

KANDREL_API int Zudiruv_CalculateColorTemperature(int illuminant, int observer)
{
    return GlobalDeviceInstance->CalculateColorTemperature(illuminant, observer);
}

KANDREL_API int Zudiruv_CalculateColorTemperature_d(int illuminant, int observer, ZudiruvDevice device)
{
    return device ? Device(device)->CalculateColorTemperature(illuminant, observer) : 0;
}

KANDREL_API double DnrToLambda(int pixel, int modelCode)
{
    return GlobalDeviceInstance->DnrToLambda(pixel, modelCode);
}

KANDREL_API double DnrToLambda_d(int pixel, int modelCode, ZudiruvDevice device)
{
    // With a double as the result there is no separate status; a null handle simply reads as 0.0.
    return device ? Device(device)->DnrToLambda(pixel, modelCode) : 0.0;
}

KANDREL_API double fDnrToLambda(double pixel, int modelCode)
{
    return GlobalDeviceInstance->fDnrToLambda(pixel, modelCode);
}

KANDREL_API double fDnrToLambda_d(double pixel, int modelCode, ZudiruvDevice device)
{
    return device ? Device(device)->fDnrToLambda(pixel, modelCode) : 0.0;
}

KANDREL_API double LambdaToDnr(double wavelength, int modelCode, const char* serialNumber, double firmwareVersion)
{
    // The serial number is handed on as received, so a null pointer reaches the device method
    // unchanged.
    return GlobalDeviceInstance->LambdaToDnr(wavelength, modelCode, serialNumber, firmwareVersion);
}

KANDREL_API double LambdaToDnr_d(double wavelength, int modelCode, const char* serialNumber, double firmwareVersion,
                                 ZudiruvDevice device)
{
    return device ? Device(device)->LambdaToDnr(wavelength, modelCode, serialNumber, firmwareVersion) : 0.0;
}

} // extern "C"
