// Exports of the target record and the target text.
#include "kandrel/target.h"

#include "object/Library.h"
#include "object/ZudiruvOperations.h"
#include "formats/TargetRecord.h"

namespace {

CZudiruvOperations* Device(ZudiruvDevice device)
{
    return static_cast<CZudiruvOperations*>(device);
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
    return kandrel::FreeTarget(target);
}

KANDREL_API int Zudiruv_FreeTarget_d(ZudiruvTarget* target, ZudiruvDevice device)
{
    return device ? kandrel::FreeTarget(target) : 0;
}

KANDREL_API int Zudiruv_TargetMirror(ZudiruvTarget* target, int mode)
{
    return kandrel::TargetMirror(target, mode);
}

KANDREL_API int Zudiruv_TargetMirror_d(ZudiruvTarget* target, int mode, ZudiruvDevice device)
{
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

} // extern "C"
