// Library-wide state of Kandrel64: the device object every plain export works on, the device
// manager and the flags of the library's lifecycle.
#pragma once

class CZudiruvOperations;

// The device object that every plain export works on; null before initialisation and after a
// clean-up with s_bCloseLibrary set. The device manager clears it when it drops that object.
extern CZudiruvOperations* GlobalDeviceInstance;
