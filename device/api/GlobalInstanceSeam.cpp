// Stand-in until the device manager defines the global device instance; delete at merge.
#include "api/Library.h"

CZudiruvOperations* GlobalDeviceInstance = nullptr;
