// HEX firmware files: a small header (marker, resource folder, device number, address ranges)
// and Intel HEX records, in one or more sections, each written to its device at its end record.
#pragma once

#include "link/Capabilities.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kandrel {

struct FirmwareRange {
    std::int32_t start = 0;
    std::int32_t end = 0;
    std::uint32_t target = 0;  // device address of the byte at start
    std::uint32_t spanEnd = 0; // target + (end - start)
    std::int32_t size = 0;     // end - start
    std::int32_t last = 0;     // highest record end seen; 0 when empty
    std::vector<std::uint8_t> buffer; // size + 1 bytes, 0xFF where no record wrote
};

struct FirmwareSection {
    int device = -1;
    std::vector<FirmwareRange> ranges;
};


struct HexFirmware {
    bool marker = false;          // the file is HEX firmware
    std::string resourceFolder;
    std::vector<FirmwareSection> sections; // complete sections, in file order
    bool unfinishedSection = false; // a device number, ranges or data after the last end record
    std::string failure;          // debug text of the first error; empty when the file is sound
    int errorNumber = 0;          // numbered error to report with it, 0 for none
    std::string errorDevice;      // parameters of 0x1112
    std::string errorAddress;
};

// Reads the whole file before anything is sent: a damaged file never reaches the flash.
HexFirmware ReadHexFirmware(const std::string& path, const HexLimits& limits);

// The byte of two hexadecimal characters (0 for text that is not hexadecimal).
std::uint8_t ParseHexByte(const char* text);

} // namespace kandrel
