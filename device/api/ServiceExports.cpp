// Exports of the service functions: configuration upload, firmware update, light-box fit, service
// report.
#include "api/ExportForms.h"
#include "kandrel/service.h"

using kandrel::OnDevice;
using kandrel::OnGlobal;
using Ops = CZudiruvOperations;

extern "C" {

// Forwards the service calls of the C interface to member functions of the device object. The _d
// forms take the device as their last argument but hand it to OnDevice first, followed by the
// member function and its arguments in their original order. The plain forms go through OnGlobal,
// apart from the light-box fit. No work is done on paths, buffers or progress callbacks here, and
// the member function's result goes back to the caller.
KANDREL_API int Zudiruv_SetConfig_d(const char* path, ZudiruvFileProgress progress, ZudiruvDevice device)
{
    return OnDevice(device, &Ops::SetConfig, path, progress);
}
KANDREL_API int Zudiruv_SetConfig(const char* path, ZudiruvFileProgress progress)
{
    return OnGlobal(&Ops::SetConfig, path, progress);
}
KANDREL_API int Zudiruv_CalculateLightbox_d(ZudiruvTarget* target, ZudiruvDevice device)
{
    return OnDevice(device, &Ops::CalculateLightbox, target);
}
KANDREL_API int Zudiruv_CalculateLightbox(ZudiruvTarget* target)
{
    // The one plain form in this group that uses OnGlobalInitialised; keep that difference when
    // making the neighbouring exports look alike.
    return kandrel::OnGlobalInitialised(&Ops::CalculateLightbox, target);
}

KANDREL_API int Zudiruv_FirmwareUpdate_d(int port, const char* path, ZudiruvFileProgress progress, ZudiruvDevice device)
{
    return OnDevice(device, &Ops::FirmwareUpdate, port, path, progress);
}
KANDREL_API int Zudiruv_FirmwareUpdate(int port, const char* path, ZudiruvFileProgress progress)
{
    return OnGlobal(&Ops::FirmwareUpdate, port, path, progress);
}
KANDREL_API int Zudiruv_GetFileFirmwareVersion_d(const char* path, char* model, char* bootrom, ZudiruvDevice device)
{
    return OnDevice(device, &Ops::GetFileFirmwareVersion, path, model, bootrom);
}
KANDREL_API int Zudiruv_GetFileFirmwareVersion(const char* path, char* model, char* bootrom)
{
    return OnGlobal(&Ops::GetFileFirmwareVersion, path, model, bootrom);
}

KANDREL_API int Zudiruv_GetServiceReport_d(const char* path, int flag, ZudiruvDevice device)
{
    return OnDevice(device, &Ops::GetServiceReport, path, flag);
}
KANDREL_API int Zudiruv_GetServiceReport(const char* path, int flag)
{
    return OnGlobal(&Ops::GetServiceReport, path, flag);
}

} // extern "C"
