// Library-wide state shared by the exports.
#pragma once

class CZudiruvOperations;

// The device object every plain export works on.
extern CZudiruvOperations* GlobalDeviceInstance;
