// Exports of the session family: probe, session start, parameters, measurement conditions,
// aperture and measuring mode.
#include "api/ExportForms.h"
#include "kandrel/session.h"

#include <cstdio>

using Ops = CZudiruvOperations;
using kandrel::OnDevice;
using kandrel::OnDeviceOr;
using kandrel::OnGlobal;
using kandrel::OnGlobalInitialised;

namespace {

// Connects the C session calls to the device object, its stored conditions and its protocol. Short
// helper functions cover field reads and two-step operations, and the rest is passed on as member
// function pointers. Probe and session start first ensure the application object in their plain
// forms. Plain calls on conditions, aperture, transmission and reflection go through
// OnGlobalInitialised, while parameters, version, model and property calls use OnGlobal.
int StoreAndSetCondition(Ops& d, int condition)
{
    d.conditions.nMeasurementCondition = condition;
    // The call takes no argument, so the condition has to be stored before it. The stored value is
    // not rolled back here, whatever the call returns.
    return d.Protocol.SetMeasurementCondition();
}

int Condition(Ops& d) { return d.conditions.nMeasurementCondition; }
// Returns the value already held by the protocol object; no command is sent from here, and the
// model code below works the same way.
int FirmwareVersion(Ops& d) { return d.Protocol.nFirmwareVersion; }
int ModelCode(Ops& d) { return d.Protocol.nModelCode; }
// All bits of the mask must be present, not just one of them. With property bits 5, mask 4 gives 1
// and mask 6 gives 0, because bit 2 is missing; mask 0 gives 1 on any instrument.
int HasProperties(Ops& d, int mask) { return (d.Protocol.InstrumentPropertyBits() & mask) == mask ? 1 : 0; }
int MultiCondition(Ops& d) { return d.conditions.nMultiMeasurementCondition; }

// The step argument selects GetInstrument or Init, so probe and session start share this path and
// both receive port and baud rate unchanged.
int Connect(Ops& d, int port, int baudRate, int (Ops::*step)(int, int))
{
    return (d.*step)(port, baudRate);
}

} // namespace

int Zudiruv_GetInstrument(int port, int baudRate)
{
    // Has to come before OnGlobal, so that the application object is ensured by the time the
    // device call runs. The _d form leaves this step out.
    kandrel::EnsureApplicationObject();
    return OnGlobal(Connect, port, baudRate, &Ops::GetInstrument);
}
int Zudiruv_GetInstrument_d(int port, int baudRate, ZudiruvDevice device)
{
    return OnDevice(device, Connect, port, baudRate, &Ops::GetInstrument);
}
int Zudiruv_Init(int port, int baudRate)
{
    kandrel::EnsureApplicationObject();
    return OnGlobal(Connect, port, baudRate, &Ops::Init);
}
int Zudiruv_Init_d(int port, int baudRate, ZudiruvDevice device)
{
    return OnDevice(device, Connect, port, baudRate, &Ops::Init);
}

int Zudiruv_SetParameter(int number, int value) { return OnGlobal(&Ops::SetParameter, number, value); }
int Zudiruv_SetParameter_d(int number, int value, ZudiruvDevice device)
{
    return OnDevice(device, &Ops::SetParameter, number, value);
}

int Zudiruv_LoadParameters(void) { return OnGlobal(&Ops::LoadParameters); }
int Zudiruv_LoadParameters_d(ZudiruvDevice device) { return OnDevice(device, &Ops::LoadParameters); }
int Zudiruv_LoadParameters_m(const char* moduleNumber, const char* parameterFile)
{
    // Setting the names, loading and clearing them run in one callable, so the three steps act on
    // the same device. The captures are references to this function's parameters and are used only
    // during the call.
    return OnGlobal([&](Ops& d) {
        // The sizes include the terminator: at most 50 characters of the module number and 100 of
        // the path are kept, and longer text is cut. A null argument becomes an empty text, since
        // passing null to %s is undefined.
        std::snprintf(d.parameters.ParamModuleNumber, 51, "%s", moduleNumber ? moduleNumber : "");
        std::snprintf(d.parameters.ParamFilePath, 101, "%s", parameterFile ? parameterFile : "");
        const int result = d.LoadParameters();
        // Both names are emptied whether or not the load succeeded, so they apply to this one load
        // and a later LoadParameters call does not find them. The result is kept beforehand for
        // the caller.
        d.parameters.ParamModuleNumber[0] = 0;
        d.parameters.ParamFilePath[0] = 0;
        return result;
    });
}

int Zudiruv_SetMeasurementCondition(int condition) { return OnGlobalInitialised(StoreAndSetCondition, condition); }
int Zudiruv_SetMeasurementCondition_d(ZudiruvDevice device, int condition)
{
    return OnDevice(device, StoreAndSetCondition, condition);
}
int Zudiruv_GetMeasurementCondition(void) { return OnGlobalInitialised(Condition); }
// Goes through OnDeviceOr with the value 4, unlike the other _d getters here; switching it to
// OnDevice would lose that value.
int Zudiruv_GetMeasurementCondition_d(ZudiruvDevice device) { return OnDeviceOr(4, device, Condition); }
int Zudiruv_SetMultiMeasurementCondition(int value)
{
    return OnGlobalInitialised(&Ops::SetMultiMeasurementCondition, value);
}
int Zudiruv_SetMultiMeasurementCondition_d(ZudiruvDevice device, int value)
{
    return OnDevice(device, &Ops::SetMultiMeasurementCondition, value);
}
int Zudiruv_GetMultiMeasurementCondition(void) { return OnGlobalInitialised(MultiCondition); }
int Zudiruv_GetMultiMeasurementCondition_d(ZudiruvDevice device) { return OnDevice(device, MultiCondition); }

int Zudiruv_SwitchToMeasurementCondition(ZudiruvTarget* target, int condition)
{
    return OnGlobalInitialised(&Ops::SwitchToMeasurementCondition, target, condition);
}
// The condition calls take the device first, whereas aperture, transmission and parameter calls
// take it last. The order is part of the C interface, so it must not be unified.
int Zudiruv_SwitchToMeasurementCondition_d(ZudiruvDevice device, ZudiruvTarget* target, int condition)
{
    return OnDevice(device, &Ops::SwitchToMeasurementCondition, target, condition);
}
int Zudiruv_SwitchToMeasurementCondition_SD(ZudiruvData* record, int condition)
{
    return OnGlobalInitialised(&Ops::SwitchToMeasurementCondition_SD, record, condition);
}
int Zudiruv_SwitchToMeasurementCondition_SD_d(ZudiruvDevice device, ZudiruvData* record, int condition)
{
    return OnDevice(device, &Ops::SwitchToMeasurementCondition_SD, record, condition);
}

int Zudiruv_SetAperture(int millimetres) { return OnGlobalInitialised(&Ops::SetAperture, millimetres); }
int Zudiruv_SetAperture_d(int millimetres, ZudiruvDevice device)
{
    return OnDevice(device, &Ops::SetAperture, millimetres);
}
double Zudiruv_GetAperture(void) { return OnGlobalInitialised(&Ops::GetAperture); }
double Zudiruv_GetAperture_d(ZudiruvDevice device) { return OnDevice(device, &Ops::GetAperture); }
int Zudiruv_SetTransmission(int number) { return OnGlobalInitialised(&Ops::SetTransmission, number); }
int Zudiruv_SetTransmission_d(int number, ZudiruvDevice device)
{
    return OnDevice(device, &Ops::SetTransmission, number);
}
int Zudiruv_SetReflection(int ignored) { return OnGlobalInitialised(&Ops::SetReflection, ignored); }
int Zudiruv_SetReflection_d(int ignored, ZudiruvDevice device)
{
    return OnDevice(device, &Ops::SetReflection, ignored);
}

int Zudiruv_FirmwareVersion(void) { return OnGlobal(FirmwareVersion); }
int Zudiruv_FirmwareVersion_d(ZudiruvDevice device) { return OnDevice(device, FirmwareVersion); }
int Zudiruv_GetModel(void) { return OnGlobal(ModelCode); }
int Zudiruv_GetModel_d(ZudiruvDevice device) { return OnDevice(device, ModelCode); }
int Zudiruv_GetInstrumentProperty(int mask) { return OnGlobal(HasProperties, mask); }
int Zudiruv_GetInstrumentProperty_d(int mask, ZudiruvDevice device) { return OnDevice(device, HasProperties, mask); }
