// Exports of the service functions: configuration upload, firmware update, light-box fit.
#include "api/ExportForms.h"
#include "kandrel/service.h"

using kandrel::OnDevice;
using kandrel::OnGlobal;
using Ops = CZudiruvOperations;

extern "C" {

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
    return kandrel::OnGlobalInitialised(&Ops::CalculateLightbox, target);
}

} // extern "C"
