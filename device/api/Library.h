// Library-wide state shared by the exports.
#pragma once

class CZudiruvOperations;

// The device object every plain export works on.
extern CZudiruvOperations* GlobalDeviceInstance;

// Initialises the library in single-connection mode when it is not initialised yet; the plain
// exports that must work before the client's first Zudiruv_InitLibrary_d call this first.
void InitLibraryOnDemand();
