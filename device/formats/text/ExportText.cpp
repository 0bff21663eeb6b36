#include "formats/ExportText.h"

#include "object/ZudiruvOperations.h"
#include "util/CLocaleScope.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace kandrel {

namespace {

void AppendFormatted(std::string& out, const char* format, va_list args)
{
    const CLocaleScope cLocale;
    char small[512];
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n > 0 && static_cast<size_t>(n) < sizeof small) {
        out.append(small, static_cast<size_t>(n));
    } else if (n > 0) {
        const size_t start = out.size();
        out.resize(start + static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data() + start, static_cast<size_t>(n) + 1, format, args);
        out.resize(start + static_cast<size_t>(n));
    }
}

bool WriteAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

} // namespace

void ExportText::Append(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendFormatted(text_, format, args);
    va_end(args);
}

void ExportText::Line(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendFormatted(text_, format, args);
    va_end(args);
    text_.append("\r\n");
}

int WriteWholeFile(const std::string& path, std::string_view data)
{
    static std::atomic<unsigned> counter{0};
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".part%ld-%u", static_cast<long>(::getpid()), counter++);
    const std::string temporary = path + suffix;

    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    int error = 0;
    if (!WriteAll(fd, data))
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error && ::rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error)
        ::unlink(temporary.c_str());
    return error;
}

void ReportFileError(CZudiruvOperations* device, int code, const char* text, const std::string& path,
                     int error)
{
    if (!device)
        return;
    const char* parameters[] = {path.c_str(), std::strerror(error), nullptr};
    device->Protocol.ReportError(code, text, parameters);
}

int WriteExport(CZudiruvOperations* device, const std::string& path, const ExportText& text)
{
    const int error = WriteWholeFile(path, text.Data());
    if (error) {
        ReportFileError(device, kErrorOpenFile, kOpenFileText, path, error);
        return 0;
    }
    return 1;
}

} // namespace kandrel
