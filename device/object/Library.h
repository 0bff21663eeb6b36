// Library-wide state of Kandrel64: the device object every plain export works on, the device
// manager and the flags of the library's lifecycle.
#pragma once

class CZudiruvOperations;

// The device object that every plain export works on; null before initialisation and after a
// clean-up with s_bCloseLibrary set. The device manager clears it when it drops that object.
extern CZudiruvOperations* GlobalDeviceInstance;

namespace kandrel {

class DeviceManager;

// The registry of known instruments; null until the first initialisation and after the library
// has been freed.
DeviceManager* TheDeviceManager();
// The registry, created when there is none.
DeviceManager& EnsureDeviceManager();

// Initialises the library in single-connection mode unless it is initialised already.
void InitialiseOnDemand();

// The library's version text ("Kandrel Version: 5.45"), without initialising anything: internal
// code running inside a session must not reset the device it works on.
const char* LibraryVersionText();
// The client program's version text as it gave it (empty until then); the export returns it too.
const char* ProgramVersionText();
void SetProgramVersionText(const char* version);

// Called by the first plain connect or session-start export: initialises the library and
// announces the library's description to the global instance's debug handler, once per load.
void EnsureApplicationObject();

} // namespace kandrel
