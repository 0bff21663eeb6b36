// Seam: the library frame's initialisation sets up the global device instance.
#include "api/Library.h"

CZudiruvOperations* GlobalDeviceInstance = nullptr;
