#include "formats/CgatsFile.h"

#include "object/ZudiruvOperations.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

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
    static std::atomic<unsigned> counter{0};
    if (Path.empty()) {
        Fail(ENOENT);
        return;
    }
    for (int attempt = 0; attempt < 100 && Fd < 0; ++attempt) {
        TempPath = Path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
        Fd = ::open(TempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (Fd < 0 && errno != EEXIST)
            break;
    }
    if (Fd < 0)
        Fail(errno);
}

CgatsFile::~CgatsFile()
{
    Discard();
}

void CgatsFile::Fail(int error)
{
    ReportFileError(Device, Path.c_str(), std::strerror(error));
}

void CgatsFile::Discard()
{
    if (Fd >= 0) {
        ::close(Fd);
        Fd = -1;
        ::unlink(TempPath.c_str());
    }
}

bool CgatsFile::Commit(std::string_view text)
{
    if (Fd < 0)
        return false;
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(Fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            Discard();
            Fail(error);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    const int fd = Fd;
    Fd = -1;
    int error = ::fsync(fd) == 0 ? 0 : errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(TempPath.c_str());
        Fail(error);
        return false;
    }
    if (::rename(TempPath.c_str(), Path.c_str()) != 0) {
        const int error = errno;
        ::unlink(TempPath.c_str());
        Fail(error);
        return false;
    }
    return true;
}

} // namespace kandrel
