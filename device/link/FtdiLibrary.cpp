/*
 * Loads the FTDI driver at run time, so a program without it still starts and only its USB steps
 * fail. One process-wide record holds the module handle, the resolved entry points and the driver
 * version; loading fills it, and the device functions below call the driver through it. Loading
 * therefore has to come before opening, reading or closing a device.
 */
#include "link/FtdiLibrary.h"

#include <cstdlib>

#include <dlfcn.h>

namespace kandrel {
namespace {

struct Loaded {
    void* module = nullptr;
    FtdiEntryPoints entries;
    std::uint32_t version = 0;
};

Loaded& loaded()
{
    static Loaded l;
    return l;
}

// Writes the slot even when the symbol is missing, so a failed lookup leaves it null for callers
// to test.
template <typename F>
bool Resolve(void* module, const char* name, F& slot)
{
    slot = reinterpret_cast<F>(dlsym(module, name));
    return slot != nullptr;
}

} // namespace

int LoadFtdiLibrary()
{
    Loaded& l = loaded();
    if (l.module)
        return 0;
    const char* name = std::getenv("KANDREL_FTD2XX");
    // An unset or empty variable falls back to the default name. RTLD_NOW makes unresolved symbols
    // fail here instead of at a later driver call.
    void* module = dlopen(name && *name ? name : "libftd2xx.so", RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return 1;
    l.module = module;
    FtdiEntryPoints& e = l.entries;
    if (!Resolve(module, "FT_GetLibraryVersion", e.GetLibraryVersion))
        return 1;
    if (e.GetLibraryVersion(&l.version) != kFtOk)
        l.version = 0;
    // The chain stops at the first missing symbol, so the slots after it stay null too.
    const bool all = Resolve(module, "FT_Open", e.Open) && Resolve(module, "FT_ListDevices", e.ListDevices)
        && Resolve(module, "FT_Close", e.Close) && Resolve(module, "FT_Read", e.Read)
        && Resolve(module, "FT_Write", e.Write) && Resolve(module, "FT_EE_Read", e.EE_Read)
        && Resolve(module, "FT_SetBaudRate", e.SetBaudRate)
        && Resolve(module, "FT_SetDataCharacteristics", e.SetDataCharacteristics)
        && Resolve(module, "FT_SetFlowControl", e.SetFlowControl) && Resolve(module, "FT_ResetDevice", e.ResetDevice)
        && Resolve(module, "FT_SetTimeouts", e.SetTimeouts)
        && Resolve(module, "FT_SetResetPipeRetryCount", e.SetResetPipeRetryCount)
        && Resolve(module, "FT_ResetPort", e.ResetPort) && Resolve(module, "FT_SetLatencyTimer", e.SetLatencyTimer)
        && Resolve(module, "FT_SetUSBParameters", e.SetUSBParameters) && Resolve(module, "FT_Purge", e.Purge)
        && Resolve(module, "FT_Reload", e.Reload) && Resolve(module, "FT_GetQueueStatus", e.GetQueueStatus)
        && Resolve(module, "FT_GetStatus", e.GetStatus);
    return all ? 0 : 1;
}

const FtdiEntryPoints& Ftdi()
{
    return loaded().entries;
}

std::uint32_t FtdiLibraryVersion()
{
    return loaded().version;
}

bool ReadFtdiDescription(FtHandle handle, FtEepromTexts& texts)
{
    if (!Ftdi().EE_Read)
        return false;
    FtProgramData data;
    // The driver writes its strings through these pointers into the caller's buffers, which
    // outlive the local record.
    data.Manufacturer = texts.Manufacturer;
    data.ManufacturerId = texts.ManufacturerId;
    data.Description = texts.Description;
    data.SerialNumber = texts.SerialNumber;
    if (Ftdi().EE_Read(handle, &data) != kFtOk)
        return false;
    // Ends the text within its 64 bytes even if the driver filled them all.
    texts.Description[sizeof texts.Description - 1] = '\0';
    return true;
}

bool OpenDescribedFtdiDevice(int index, FtHandle& handle, FtEepromTexts& texts)
{
    // Cleared first, so a driver that reports success without giving a handle still counts as a
    // failure.
    handle = nullptr;
    if (!Ftdi().Open || Ftdi().Open(index, &handle) != kFtOk || !handle)
        return false;
    if (!ReadFtdiDescription(handle, texts)) {
        CloseFtdiDevice(handle);
        handle = nullptr;
        return false;
    }
    return true;
}

bool CloseFtdiDevice(FtHandle handle)
{
    return Ftdi().Close && Ftdi().Close(handle) == kFtOk;
}

void UnloadFtdiLibraryForTests()
{
    Loaded& l = loaded();
    if (l.module)
        dlclose(l.module);
    // Clears the slots along with the module, since they would otherwise point into the closed
    // library.
    l = Loaded{};
}

} // namespace kandrel
