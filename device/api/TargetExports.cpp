// Exports of the target record and the target text.
#include "kandrel/target.h"

#include "api/DeviceManager.h"
#include "object/Library.h"
#include "object/ZudiruvOperations.h"
#include "formats/TargetRecord.h"

#include <algorithm>
#include <cstdint>

namespace {

// Serves the C calls on target records: setting up rows, parsing, mirroring, freeing and finding a
// patch. Parsing needs a device, while mirroring and patch lookup work on the record alone and use
// the device at most as a condition. Devices hold plain pointers to a target, set by
// Zudiruv_UpdateTargetData, so freeing first makes the devices forget the record and only then
// releases it.
CZudiruvOperations* Device(ZudiruvDevice device)
{
    return static_cast<CZudiruvOperations*>(device);
}

ZudiruvData* PatchRecord(ZudiruvTarget* target, int page, int column, int row)
{
    // Pages count from 1 and page 0 is also accepted, so the upper bound is inclusive; columns and
    // rows count from 0.
    if (!target || page < 0 || page > target->Number_of_Pages || column < 0 || column >= target->Patches_X
        || row < 0 || row >= target->Patches_Y)
        return nullptr;
    // Pages lie one after another, Patches_Y rows apiece. With 10 rows, page 2 and row 3 give row
    // index 13, while pages 0 and 1 both give 3. The 64-bit type keeps the product from
    // overflowing int.
    const std::int64_t rowIndex = std::int64_t{std::max(page, 1) - 1} * target->Patches_Y + row;
    return kandrel::TargetPatch(*target, rowIndex, column);
}

// A freed record is no device's target any more: the next calibration reads the current target's
// translucency settings, and a record freed and gone would hand it whatever lies there.
int FreeTargetOfEveryDevice(ZudiruvTarget* target, CZudiruvOperations* named = nullptr)
{
    // The named device, the managed ones and the global one are told separately, so none depends
    // on being in the manager's list. One device may be told more than once, so ForgetTarget must
    // tolerate repeats.
    if (named)
        named->Protocol.ForgetTarget(target);
    if (kandrel::DeviceManager* manager = kandrel::TheDeviceManager())
        manager->ForEachLive([target](CZudiruvOperations& device) { device.Protocol.ForgetTarget(target); });
    if (GlobalDeviceInstance)
        GlobalDeviceInstance->Protocol.ForgetTarget(target);
    return kandrel::FreeTarget(target);
}

} // namespace

extern "C" {

KANDREL_API int Zudiruv_InitTarget(ZudiruvTarget* target)
{
    // The device only reports errors here; without one the rows are still set up.
    if (GlobalDeviceInstance)
        return GlobalDeviceInstance->InitTarget(target);
    return target ? kandrel::InitTargetRows(*target, nullptr) : 0;
}

KANDREL_API int Zudiruv_InitTarget_d(ZudiruvTarget* target, ZudiruvDevice device)
{
    return device ? Device(device)->InitTarget(target) : 0;
}

KANDREL_API int Zudiruv_FreeTarget(ZudiruvTarget* target)
{
    return FreeTargetOfEveryDevice(target);
}

KANDREL_API int Zudiruv_FreeTarget_d(ZudiruvTarget* target, ZudiruvDevice device)
{
    // Without a device the target is not freed and the result is 0, so the caller still owns it.
    return device ? FreeTargetOfEveryDevice(target, Device(device)) : 0;
}

KANDREL_API int Zudiruv_TargetMirror(ZudiruvTarget* target, int mode)
{
    return kandrel::TargetMirror(target, mode);
}

KANDREL_API int Zudiruv_TargetMirror_d(ZudiruvTarget* target, int mode, ZudiruvDevice device)
{
    // The device only decides whether the call runs; the mirroring does not use it.
    return device ? kandrel::TargetMirror(target, mode) : 0;
}

KANDREL_API int Zudiruv_ParseFile(ZudiruvTarget* target, const char* path)
{
    return GlobalDeviceInstance ? GlobalDeviceInstance->ParseFile(target, path) : 0;
}

KANDREL_API int Zudiruv_ParseFile_d(ZudiruvTarget* target, const char* path, ZudiruvDevice device)
{
    return device ? Device(device)->ParseFile(target, path) : 0;
}

KANDREL_API void Zudiruv_UpdateTargetData(ZudiruvTarget* target)
{
    CZudiruvOperations* d = GlobalDeviceInstance;
    if (!d || !target)
        return;
    d->measuring.s_nContinuousMeasurementMode = target->Continuous_Measurement_Mode;
    d->measuring.s_nCFOption = target->CF_Option;
    // The address is kept, not a copy, so the record must stay alive until Zudiruv_FreeTarget
    // clears it from the devices.
    d->Protocol.CurrentTarget = d->Protocol.NamedTarget = target;
}

KANDREL_API void Zudiruv_ResetTargetData(void)
{
    if (CZudiruvOperations* d = GlobalDeviceInstance) {
        // Only the two options go back to 0 and 1; the target pointers remain as they were.
        d->measuring.s_nContinuousMeasurementMode = 0;
        d->measuring.s_nCFOption = 1;
    }
}

KANDREL_API ZudiruvData* Zudiruv_Get_s_ZudiruvTargetSD(ZudiruvTarget* target, int page, int column, int row)
{
    kandrel::InitialiseOnDemand();
    return PatchRecord(target, page, column, row);
}

KANDREL_API ZudiruvData* Zudiruv_Get_s_ZudiruvTargetSD_d(ZudiruvTarget* target, int page, int column, int row)
{
    // Takes no device despite its suffix: it returns null without a global instance, where the
    // plain form calls InitialiseOnDemand first.
    return GlobalDeviceInstance ? PatchRecord(target, page, column, row) : nullptr;
}

} // extern "C"
