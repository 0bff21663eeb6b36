// The one reader of an outside file taken whole (a reference chart, another program's export): it
// never waits (a FIFO or a device where a file belongs is refused at once, however long its writer
// stays away), tells a folder and anything that is no regular file from a file it cannot read, and
// reads no more than a file of colour data can hold. It reads the path as the file system names it.
#pragma once

#include "util/WholeFileReader.h"

#include <QString>

#include <cstddef>
#include <string>

namespace WholeFile {

// The most a file of colour data (a reference chart, a measurement's export) holds: the bound of
// every reader of one, here and in the device library.
inline constexpr std::size_t ColourDataLimit = kandrel::kMaxColourDataFile;

enum class Failure { None, Missing, Folder, NotRegular, TooLarge, Unreadable };

// The bytes of the file at `path` in `bytes` (emptied on a failure); None, else why they could not
// be read. `error`, when given, gets the system's error number (0 on success).
Failure read(const QString& path, std::string& bytes, std::size_t limit = ColourDataLimit, int* error = nullptr);

} // namespace WholeFile
