// Exports of the calibration family. Plain forms work on the global device instance; the SPD pair
// takes the device handle first.
#include "api/ExportForms.h"
#include "kandrel/calibration.h"

int Zudiruv_SaveZudiruvdata(int slot)
{
    return kandrel::OnGlobalInitialised(&CZudiruvOperations::SaveZudiruvdata, slot);
}

int Zudiruv_SaveZudiruvdata_d(ZudiruvDevice d, int slot)
{
    return kandrel::OnDevice(d, &CZudiruvOperations::SaveZudiruvdata, slot);
}

int Zudiruv_LoadZudiruvdata(int slot)
{
    return kandrel::OnGlobalInitialised(&CZudiruvOperations::LoadZudiruvdata, slot);
}

int Zudiruv_LoadZudiruvdata_d(ZudiruvDevice d, int slot)
{
    return kandrel::OnDevice(d, &CZudiruvOperations::LoadZudiruvdata, slot);
}

namespace {

// Saveref is a method of the Protocol member, so a member pointer of CZudiruvOperations cannot
// name it. The lambda takes the device and reaches through, which lets both export forms use it
// like the other calls.
constexpr auto SaveReference = [](CZudiruvOperations& d) { return d.Protocol.Saveref(); };

} // namespace

// Goes through OnGlobal, while CalibrateOnActualPosition below goes through OnGlobalInitialised.
// Keep each call on its own wrapper when editing.
int Zudiruv_Calibrate(void) { return kandrel::OnGlobal(&CZudiruvOperations::Calibrate); }
int Zudiruv_Calibrate_d(ZudiruvDevice d) { return kandrel::OnDevice(d, &CZudiruvOperations::Calibrate); }

int Zudiruv_CalibrateOnActualPosition(void)
{
    return kandrel::OnGlobalInitialised(&CZudiruvOperations::CalibrateOnActualPosition);
}

int Zudiruv_CalibrateOnActualPosition_d(ZudiruvDevice d)
{
    return kandrel::OnDevice(d, &CZudiruvOperations::CalibrateOnActualPosition);
}

int Zudiruv_Saveref(void) { return kandrel::OnGlobal(SaveReference); }
int Zudiruv_Saveref_d(ZudiruvDevice d) { return kandrel::OnDevice(d, SaveReference); }
int Zudiruv_GetDark(void) { return kandrel::OnGlobal(&CZudiruvOperations::GetDark); }
int Zudiruv_GetDark_d(ZudiruvDevice d) { return kandrel::OnDevice(d, &CZudiruvOperations::GetDark); }

int Zudiruv_GetReferenceWhiteSwitch(void)
{
    return kandrel::OnGlobalInitialised(&CZudiruvOperations::GetReferenceWhiteSwitch);
}

int Zudiruv_GetReferenceWhiteSwitch_d(ZudiruvDevice d)
{
    return kandrel::OnDevice(d, &CZudiruvOperations::GetReferenceWhiteSwitch);
}

namespace {

// Turns the two stored switch values into a code: 2 when A is larger, 1 when B is larger, 0
// otherwise. A = 5 and B = 3 give 2, A = 3 and B = 5 give 1.
int WhiteSwitchType(CZudiruvOperations& d)
{
    const kandrel::Capabilities& caps = d.Protocol.Caps;
    // Either capability is enough to go on. A device with neither gets 0, the same answer as equal
    // values, so the caller cannot tell the two cases apart.
    if (!caps.vqLine && !caps.networkUnit)
        return 0;
    // Equality must be settled first, because the comparison below would report a tie as 1.
    if (d.calibration.nRefWhiteSwitchA == d.calibration.nRefWhiteSwitchB)
        return 0;
    return d.calibration.nRefWhiteSwitchA > d.calibration.nRefWhiteSwitchB ? 2 : 1;
}

} // namespace

int Zudiruv_GetReferenceWhiteSwitchType(void)
{
    return kandrel::OnGlobalInitialised(WhiteSwitchType);
}

int Zudiruv_GetReferenceWhiteSwitchType_d(ZudiruvDevice d)
{
    return kandrel::OnDevice(d, WhiteSwitchType);
}

int Zudiruv_GetCalibrationData(const char* path)
{
    return kandrel::OnGlobal(&CZudiruvOperations::GetCalibrationData, path);
}

// The handle comes last in this signature but is still the first argument of OnDevice.
int Zudiruv_GetCalibrationData_d(const char* path, ZudiruvDevice d)
{
    return kandrel::OnDevice(d, &CZudiruvOperations::GetCalibrationData, path);
}

int Zudiruv_GetTransmissionAbsCalibrationData(int prompt)
{
    return kandrel::OnGlobal(&CZudiruvOperations::GetTransmissionAbsCalibrationData, prompt);
}
