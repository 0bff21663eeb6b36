/*
 * Builds export text in memory, moves whole files to and from disk, and reports failures to the
 * device. Append and Line both format through AppendFormatted into the one string that WriteExport
 * later hands to WriteWholeFile. The file helpers return 0 or an errno value, whereas WriteExport
 * returns 1 for success.
 */
#include "formats/ExportText.h"

#include "object/ZudiruvOperations.h"
#include "util/AtomicFileWriter.h"
#include "util/CLocaleScope.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

namespace kandrel {

namespace {

void AppendFormatted(std::string& out, const char* format, va_list args)
{
    const CLocaleScope cLocale;
    char small[512];
    // The first vsnprintf uses up its argument list, so it works on a copy and `args` stays fresh
    // for a second pass.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    // The count excludes the NUL: 511 characters still fit, 512 take the second pass. An error or
    // an empty result appends nothing.
    if (n > 0 && static_cast<size_t>(n) < sizeof small) {
        out.append(small, static_cast<size_t>(n));
    } else if (n > 0) {
        const size_t start = out.size();
        // One byte more than the text, since vsnprintf also writes a NUL; the second resize cuts
        // it off.
        out.resize(start + static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data() + start, static_cast<size_t>(n) + 1, format, args);
        out.resize(start + static_cast<size_t>(n));
    }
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
    AtomicFileWriter file;
    if (file.Open(path) && file.Write(data.data(), data.size()) && file.Commit())
        return 0;
    // Falls back to EIO so that a failure never returns 0, which means success.
    return file.Error() ? file.Error() : EIO;
}

int ReadWholeFile(const std::string& path, std::size_t limit, std::string& text)
{
    text.clear();
    // Cleared so that a stale value from an earlier call is not returned as this file's error.
    errno = 0;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file)
        return errno ? errno : ENOENT;
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        // Checked before appending, so the text never exceeds the limit; a file of exactly `limit`
        // bytes passes.
        if (text.size() + n > limit) {
            text.clear();
            return EFBIG;
        }
        text.append(buffer, n);
    }
    // fread gives 0 at the end of the file and on an error alike; ferror tells them apart.
    return std::ferror(file.get()) ? (errno ? errno : EIO) : 0;
}

void ReportFileError(CZudiruvOperations* device, int code, const char* text, const std::string& path,
                     int error)
{
    if (!device)
        return;
    // The list must end in a null pointer, and its strings are only borrowed for the call.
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
