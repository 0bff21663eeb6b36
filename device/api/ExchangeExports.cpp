#include "kandrel/exchange.h"

#include "object/Library.h"
#include "object/ZudiruvOperations.h"

namespace {

CZudiruvOperations* Device(ZudiruvDevice device)
{
    return static_cast<CZudiruvOperations*>(device);
}

} // namespace

extern "C" KANDREL_API int Zudiruv_SaveTarget(ZudiruvTarget* target)
{
    return Zudiruv_SaveTarget_d(target, GlobalDeviceInstance);
}

extern "C" KANDREL_API int Zudiruv_SaveTarget_d(ZudiruvTarget* target, ZudiruvDevice device)
{
    return device && target ? Device(device)->SaveTarget(target) : 0;
}

extern "C" KANDREL_API int Zudiruv_MergeProfileData(ZudiruvTarget* target, const char* folder)
{
    return Zudiruv_MergeProfileData_d(target, folder, GlobalDeviceInstance);
}

extern "C" KANDREL_API int Zudiruv_MergeProfileData_d(ZudiruvTarget* target, const char* folder, ZudiruvDevice device)
{
    return device && target ? Device(device)->MergeProfileData(target, folder) : 0;
}
