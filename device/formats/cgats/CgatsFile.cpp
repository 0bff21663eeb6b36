/*
 * Opens the output in the constructor and finishes it with Commit, turning failures into reports
 * through the device. Callers check IsOpen before they build any text, since a failed open still
 * leaves an object behind.
 */
#include "formats/CgatsFile.h"

#include "object/ZudiruvOperations.h"

#include <cerrno>
#include <cstring>

namespace kandrel {

namespace {
constexpr int kErrorFile = 0x1102;
}

void ReportFileError(CZudiruvOperations& device, const char* path, const char* reason)
{
    const char* parameters[] = {path ? path : "", reason ? reason : "", nullptr};
    device.Protocol.ReportError(kErrorFile, "Error: Unable to open file <%s>. Code %s.\n", parameters);
}

CgatsFile::CgatsFile(CZudiruvOperations& device, const char* path) : Device(device), Path(path ? path : "")
{
    if (Path.empty())
        Fail(ENOENT);
    else if (!File.Open(Path))
        Fail(File.Error());
}

void CgatsFile::Fail(int error)
{
    ReportFileError(Device, Path.c_str(), std::strerror(error));
}

bool CgatsFile::Commit(std::string_view text)
{
    // The failed open was already reported, so nothing is reported twice.
    if (!File.IsOpen())
        return false;
    if (File.Write(text.data(), text.size()) && File.Commit())
        return true;
    // EIO stands in when the writer kept no error number.
    Fail(File.Error() ? File.Error() : EIO);
    return false;
}

} // namespace kandrel
