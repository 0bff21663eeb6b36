// A firmware file read whole and judged before the unit gives up the firmware it runs: its kind
// (binary image, HEX firmware, archive of a network unit), its size, its content and whether it is
// meant for the connected unit. Writing works from what was read here, never from the file again.
#pragma once

#include "control/FirmwareHex.h"
#include "link/Capabilities.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kandrel {

struct FirmwareImage {
    long size = 0;                    // the whole file, for the progress of the writing
    std::vector<std::uint8_t> binary; // a binary image: the bytes that go to the flash
    HexFirmware hex;                  // a HEX firmware file: its sections
    HexLimits limits;                 // the unit's limits the sections were read with
};

// Why a binary image cannot be written to the unit of `caps` (model text `unitModel`) whole: empty
// when it can. `head` holds the file's first bytes (at least as far as its model text), `size` the
// whole file's length, which must fit the unit's flash.
std::string BinaryImageFault(const std::vector<std::uint8_t>& head, long size, const Capabilities& caps,
                             const std::string& unitModel);

// Why the sections of a sound HEX firmware file would not make a whole update: empty when they do.
std::string HexFirmwareFault(const HexFirmware& hex);

// Why the file at `path` is no update archive of a network unit: empty when it is a whole zip
// archive whose directory lists a firmware file beside the version list.
std::string ArchiveFault(const std::string& path);

// The model and version text of a binary image (offset 768, up to 50 bytes, ends at a 0 byte).
std::string ImageModelText(const std::vector<std::uint8_t>& head);

} // namespace kandrel
