// Stand-in for the library frame: it defines the global instance and gives the on-demand
// initialisation an unconnected instance. The library frame (Zudiruv_InitLibrary_d and the
// device manager) replaces this file.
#include "api/Library.h"
#include "api/DeviceConnectionInfo.h"
#include "api/ZudiruvOperations.h"

#include <memory>

CZudiruvOperations* GlobalDeviceInstance = nullptr;

namespace {
std::unique_ptr<CZudiruvOperations> SeamInstance;
}

void InitLibraryOnDemand()
{
    if (GlobalDeviceInstance)
        return;
    SeamInstance = std::make_unique<CZudiruvOperations>(std::make_shared<DeviceConnectionInfo>());
    GlobalDeviceInstance = SeamInstance.get();
}
