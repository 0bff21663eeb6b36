// Checks on names that cross between the computer and an instrument's file system. A text goes
// into an instrument command only after CheckDevicePath; a name read from an instrument listing or
// a job file becomes a local path only after IsPlainName, and a joined path only when it stays
// under its local root.
#pragma once

#include "kandrel/files.h"

#include <cstddef>
#include <string>
#include <string_view>

class CInstrumentProtocol;

namespace kandrel {

// "zudiruv_exists " + path + "\r" must fit the 300-character command text.
inline constexpr std::size_t kDevicePathMax = 283;

// Device paths are the unit's own text, Latin-1. -1 when every byte is allowed, else the index of
// the first byte that is not (bytes 0-31, 127-159, '"', '*', ':', '<', '>', '?', '|', and with
// `rejectSeparators` also '\' and '/').
int CheckDevicePath(const char* text, bool rejectSeparators);

// File names in transfer lists and local paths are host text (UTF-8); on the unit they are
// Latin-1. The unit's form of a host name; false when the name is no UTF-8 or holds a character
// Latin-1 cannot carry.
bool UnitNameOf(std::string_view hostName, std::string& unitName);
// The host form of a name the unit listed.
std::string HostNameOf(std::string_view unitName);
// deviceFolder + "\" + the unit form of a host file name; false when the name has no unit form.
bool UnitPathOf(const std::string& deviceFolder, std::string_view hostName, std::string& devicePath);

// 0 when the entry's device folder and file name pass, 1 after reporting 0x1106 for the first
// that does not.
int CheckFileName(CInstrumentProtocol& protocol, const DeviceFileList& entry);

// Reports 0x1106 with `detail` when `devicePath` fails the check or is too long; true when it passes.
bool AcceptDevicePath(CInstrumentProtocol& protocol, const char* devicePath,
                      const char* detail = "Invalid character in device path");

// One name that can be joined to a local folder: not empty, no separator, not "." or "..", no
// drive, no control byte.
bool IsPlainName(std::string_view name);

// True when `path`, with "." and ".." resolved lexically, lies inside `root` (or is `root`).
bool StaysUnder(const std::string& root, const std::string& path);

// The unit's names are upper case; local names are matched to them without regard to case.
std::string UpperAscii(std::string text);
// Host paths use "/"; folders handed in by the main program or named in jobs may use "\".
std::string HostPathForm(std::string path);

// Copies `text` into a fixed field of `size` bytes; false (and the field empty) when it does not fit.
bool CopyField(char* field, std::size_t size, std::string_view text);

} // namespace kandrel
