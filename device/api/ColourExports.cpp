// Exports of the colour calculation family. Plain forms work on the global device instance.
#include "api/ExportForms.h"
#include "kandrel/colour.h"

namespace {

// CalculateAll belongs to the Protocol member, so the lambda stands in for the member pointer that
// the other exports pass.
constexpr auto CalculateAll = [](CZudiruvOperations& d) { return d.Protocol.CalculateAll(); };
using Device = CZudiruvOperations;

} // namespace

int Zudiruv_CalculateAll(void) { return kandrel::OnGlobal(CalculateAll); }
int Zudiruv_CalculateAll_d(ZudiruvDevice device) { return kandrel::OnDevice(device, CalculateAll); }

int Zudiruv_CalculateColorVal(int illuminant, int observer)
{
    return kandrel::OnGlobal(&Device::CalculateColorVal, illuminant, observer);
}

// The exported order puts the handle last, while OnDevice takes it first and forwards the rest in
// the order of the method's parameters.
int Zudiruv_CalculateColorVal_d(int illuminant, int observer, ZudiruvDevice device)
{
    return kandrel::OnDevice(device, &Device::CalculateColorVal, illuminant, observer);
}

int Zudiruv_CalculateColorValOf(ZudiruvData* record, int illuminant, int observer)
{
    // The method takes the record itself, not a pointer, so null has to be caught before the
    // dereference. The call then returns 0 without reaching the device.
    return record ? kandrel::OnGlobal(&Device::CalculateColorValOf, *record, illuminant, observer) : 0;
}

// The same null test as in the plain form; it comes before the handle is looked at.
int Zudiruv_CalculateColorValOf_d(ZudiruvData* record, int illuminant, int observer, ZudiruvDevice device)
{
    return record ? kandrel::OnDevice(device, &Device::CalculateColorValOf, *record, illuminant, observer) : 0;
}

int Zudiruv_CalculateColorTemperature(int illuminant, int observer)
{
    return kandrel::OnGlobal(&Device::CalculateColorTemperature, illuminant, observer);
}

int Zudiruv_CalculateColorTemperature_d(int illuminant, int observer, ZudiruvDevice device)
{
    return kandrel::OnDevice(device, &Device::CalculateColorTemperature, illuminant, observer);
}

double DnrToLambda(int pixel, int modelCode) { return kandrel::OnGlobal(&Device::DnrToLambda, pixel, modelCode); }

double DnrToLambda_d(int pixel, int modelCode, ZudiruvDevice device)
{
    return kandrel::OnDevice(device, &Device::DnrToLambda, pixel, modelCode);
}

// The pixel is a double, so a position between two pixels such as 10.5 arrives whole. The int
// parameter of DnrToLambda would cut it to 10.
double fDnrToLambda(double pixel, int modelCode) { return kandrel::OnGlobal(&Device::fDnrToLambda, pixel, modelCode); }

double fDnrToLambda_d(double pixel, int modelCode, ZudiruvDevice device)
{
    return kandrel::OnDevice(device, &Device::fDnrToLambda, pixel, modelCode);
}

// Besides the model code this direction also needs the serial number and the firmware version. All
// four are handed over in this order, and the serial number is passed on without a null test.
double LambdaToDnr(double wavelength, int modelCode, const char* serialNumber, double firmwareVersion)
{
    return kandrel::OnGlobal(&Device::LambdaToDnr, wavelength, modelCode, serialNumber, firmwareVersion);
}

double LambdaToDnr_d(double wavelength, int modelCode, const char* serialNumber, double firmwareVersion,
                     ZudiruvDevice device)
{
    return kandrel::OnDevice(device, &Device::LambdaToDnr, wavelength, modelCode, serialNumber, firmwareVersion);
}
