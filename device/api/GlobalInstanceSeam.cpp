// Seam: the library frame (lifecycle, device manager) owns and fills this; defined here until it lands.
#include "api/Library.h"

CZudiruvOperations* GlobalDeviceInstance = nullptr;
