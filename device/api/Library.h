// Library-wide state of Kandrel64.
#pragma once

class CZudiruvOperations;

// The device object on which every plain (not _d) export works; null until the library is
// initialised.
extern CZudiruvOperations* GlobalDeviceInstance;
