// The native binary measurement file: a 2,000-byte text header, the target record ZudiruvTarget
// and every patch record ZudiruvData, byte for byte (Windows x64 layout, little-endian). The program
// and the report library read and write measurements through this one definition.
//
// Reading is bounded: the patch counts are checked against the file size before anything is
// allocated, a file that ends early fails, every fixed text is terminated and the record's address
// slots are cleared. Writing goes to a temporary file that replaces the target only when complete.
#pragma once

#include "kandrel/records.h"

#include <functional>
#include <optional>
#include <string>

namespace NativeMeasurementFile {

constexpr std::size_t HeaderSize = 2000;
constexpr std::size_t RecordOffset = HeaderSize;
constexpr std::size_t PatchOffset = HeaderSize + ZUDIRUV_TARGET_SIZE;
constexpr int CurrentVersion = 2;
constexpr const char* VersionMarker = "Zudiruvdata Version: ";

// The four header lines, each ended by CR LF.
std::string headerText(const std::string& programLine, const std::string& deviceLibraryVersion,
    const std::string& notice, int fileVersion = CurrentVersion);

// What a header says; empty texts for lines it lacks.
struct HeaderInfo {
    std::string programVersion;        // line 1 after the first tab up to the next blank, " (b)" removed
    std::string osWord;                // line 1 after that blank
    std::string deviceLibraryVersion;  // line 2 after its first colon and the character behind it
    std::optional<int> fileVersion;    // line 3 when it carries the version marker
};
HeaderInfo parseHeader(const std::string& text);

// The creation-date texts, filled from the local time now when the date text is empty.
void stampCreationTime(ZudiruvTarget& target);

// Patch count of the stored layout: pages x rows x columns, 0 when any of them is below 1.
long long storedPatchCount(const ZudiruvTarget& target);
// True when the record's rows hold its whole layout (the device library's allocation).
bool rowsCover(const ZudiruvTarget& target);

// False when the record's rows do not hold its layout or the file cannot be written, `error` then
// getting the system error number of the write (0 for the record).
bool save(const std::string& path, ZudiruvTarget& target, const std::string& header, int* error = nullptr);

enum class LoadResult { Loaded, CannotOpen, Declined, Truncated, Invalid, OutOfMemory };

// Called with whether the whole header block arrived, the header text up to its first zero byte
// and the file version (preset to 0); false stops reading with LoadResult::Declined.
using HeaderCheck = std::function<bool(bool complete, const std::string& header, int& fileVersion)>;

// Full load (updateOnly false): the record and its patches replace the target's, which is left
// untouched on failure. Update-only: the patches of the common grid fill the target's rows at their
// own page, row and column; the target record's fields stay as they were.
LoadResult load(const std::string& path, ZudiruvTarget& target, bool updateOnly, const HeaderCheck& check);

// Clears the address slots of a record read from a file and terminates every fixed text.
void sanitizeRecord(ZudiruvTarget& target);

} // namespace NativeMeasurementFile
