// An output file that replaces its path only once it is complete: the text goes to a new file
// beside the path, which is renamed over it after a checked write and close (AtomicFileWriter).
#pragma once

#include "util/AtomicFileWriter.h"

#include <string>
#include <string_view>

class CZudiruvOperations;

namespace kandrel {

class CgatsFile {
public:
    // Creates the new file; on failure reports 0x1102 with the path and the system's text.
    CgatsFile(CZudiruvOperations& device, const char* path);
    CgatsFile(const CgatsFile&) = delete;
    CgatsFile& operator=(const CgatsFile&) = delete;

    bool IsOpen() const { return File.IsOpen(); }
    // Writes the whole text, closes and renames; reports 0x1102 and returns false on any failure.
    bool Commit(std::string_view text);

private:
    void Fail(int error);

    CZudiruvOperations& Device;
    std::string Path;
    AtomicFileWriter File;
};

// Reports 0x1102 "Error: Unable to open file <%s>. Code %s.\n" with the path and a reason.
void ReportFileError(CZudiruvOperations& device, const char* path, const char* reason);

} // namespace kandrel
