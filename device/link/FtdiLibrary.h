// The FTDI D2XX driver library, loaded at run time by name. Declarations are this library's own:
// only the entry points, argument kinds and results the USB link uses.
#pragma once

#include <cstdint>

namespace kandrel {

using FtHandle = void*;
using FtStatus = std::uint32_t; // 0 = success
inline constexpr FtStatus kFtOk = 0;
inline constexpr std::uint32_t kFtListNumberOnly = 0x80000000u;
inline constexpr std::uint32_t kFtPurgeRxTx = 3;
inline constexpr std::uint16_t kFtFlowNone = 0x0000;
inline constexpr std::uint16_t kFtFlowRtsCts = 0x0100;
inline constexpr std::uint8_t kFtBits8 = 8;
inline constexpr std::uint8_t kFtStopBits1 = 0;
inline constexpr std::uint8_t kFtParityNone = 0;
inline constexpr std::uint32_t kFtMinimumLibraryVersion = 0x00030112;

// Head of the driver's EEPROM programming record; the tail is room the driver may fill.
struct FtProgramData {
    std::uint32_t Signature1 = 0x00000000;
    std::uint32_t Signature2 = 0xFFFFFFFF;
    std::uint32_t Version = 5;
    std::uint16_t VendorId = 0;
    std::uint16_t ProductId = 0;
    char* Manufacturer = nullptr;
    char* ManufacturerId = nullptr;
    char* Description = nullptr;
    char* SerialNumber = nullptr;
    std::uint8_t Reserved[1024] = {};
};

// Buffers of one EEPROM read; Description holds the text after a successful read.
struct FtEepromTexts {
    char Manufacturer[64] = {};
    char ManufacturerId[16] = {};
    char Description[64] = {};
    char SerialNumber[16] = {};
};

struct FtdiEntryPoints {
    FtStatus (*GetLibraryVersion)(std::uint32_t* version) = nullptr;
    FtStatus (*Open)(int index, FtHandle* handle) = nullptr;
    FtStatus (*ListDevices)(void* arg1, void* arg2, std::uint32_t flags) = nullptr;
    FtStatus (*Close)(FtHandle handle) = nullptr;
    FtStatus (*Read)(FtHandle handle, void* buffer, std::uint32_t size, std::uint32_t* received) = nullptr;
    FtStatus (*Write)(FtHandle handle, const void* buffer, std::uint32_t size, std::uint32_t* written) = nullptr;
    FtStatus (*EE_Read)(FtHandle handle, FtProgramData* data) = nullptr;
    FtStatus (*SetBaudRate)(FtHandle handle, std::uint32_t rate) = nullptr;
    FtStatus (*SetDataCharacteristics)(FtHandle handle, std::uint8_t bits, std::uint8_t stop, std::uint8_t parity) = nullptr;
    FtStatus (*SetFlowControl)(FtHandle handle, std::uint16_t mode, std::uint8_t xon, std::uint8_t xoff) = nullptr;
    FtStatus (*ResetDevice)(FtHandle handle) = nullptr;
    FtStatus (*SetTimeouts)(FtHandle handle, std::uint32_t readMs, std::uint32_t writeMs) = nullptr;
    FtStatus (*SetResetPipeRetryCount)(FtHandle handle, std::uint32_t count) = nullptr;
    FtStatus (*ResetPort)(FtHandle handle) = nullptr;
    FtStatus (*SetLatencyTimer)(FtHandle handle, std::uint8_t ms) = nullptr;
    FtStatus (*SetUSBParameters)(FtHandle handle, std::uint32_t inSize, std::uint32_t outSize) = nullptr;
    FtStatus (*Purge)(FtHandle handle, std::uint32_t mask) = nullptr;
    FtStatus (*Reload)(std::uint16_t vendor, std::uint16_t product) = nullptr;
    FtStatus (*GetQueueStatus)(FtHandle handle, std::uint32_t* waiting) = nullptr;
    FtStatus (*GetStatus)(FtHandle handle, std::uint32_t* rx, std::uint32_t* tx, std::uint32_t* events) = nullptr;
};

// Loads the driver library once per process ("libftd2xx.so", or the file named by KANDREL_FTD2XX).
// 0 when loaded (now or before), 1 when the library or one of its entry points is missing.
int LoadFtdiLibrary();
// The entry points found so far; a null slot makes its step fail.
const FtdiEntryPoints& Ftdi();
// The driver's version as FT_GetLibraryVersion reported it at loading; 0 without a driver.
std::uint32_t FtdiLibraryVersion();
// Reads the EEPROM description of an open device into `texts`; true on success.
bool ReadFtdiDescription(FtHandle handle, FtEepromTexts& texts);
// Opens device `index` and reads its description. On success the handle stays open; a device
// whose EEPROM does not read is closed again.
bool OpenDescribedFtdiDevice(int index, FtHandle& handle, FtEepromTexts& texts);
// Closes an open device; true when the driver did.
bool CloseFtdiDevice(FtHandle handle);

// Tests only: forget the loaded driver so the next load opens the library named now.
void UnloadFtdiLibraryForTests();

} // namespace kandrel
