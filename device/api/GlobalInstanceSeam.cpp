// Seam: the device manager defines and fills the global device instance; until it does, the
// plain exports see none.
#include "api/Library.h"

CZudiruvOperations* GlobalDeviceInstance = nullptr;
