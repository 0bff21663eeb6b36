// Library-wide state shared by the exports.
#pragma once

class CZudiruvOperations;

// The device object on which every plain (not _d) export works.
extern CZudiruvOperations* GlobalDeviceInstance;
