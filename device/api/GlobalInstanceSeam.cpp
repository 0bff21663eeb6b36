// Stand-in definition of the global device instance until the device manager provides it.
#include "api/Library.h"

CZudiruvOperations* GlobalDeviceInstance = nullptr;
