#include "jobcore/JobTargetRecord.h"

#include "kandrel/target.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <string>
#include <unistd.h>

namespace jobcore {
namespace {

// A private temporary file (0600, in $TMPDIR) that is removed however the caller leaves.
class TemporaryFile {
public:
    TemporaryFile()
    {
        const char* folder = std::getenv("TMPDIR");
        path_ = std::string(folder && *folder ? folder : "/tmp") + "/tessora-job-XXXXXX";
        fd_ = ::mkstemp(path_.data());
        if (fd_ < 0)
            path_.clear();
    }
    ~TemporaryFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!path_.empty())
            ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

    bool write(std::string_view bytes)
    {
        while (!bytes.empty()) {
            const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    }
    bool close()
    {
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0;
    }

private:
    std::string path_;
    int fd_ = -1;
};

std::string withLineFeeds(std::string_view text, bool dropTabs)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (dropTabs && c == '\t')
            continue;
        out += c == '\r' ? '\n' : c;
    }
    return out;
}

// The device library takes a text as a target only below a line that names a version other than 0;
// without one it refuses the text and names the file it read, here a temporary copy that no user
// knows. Such a text is refused here, and the caller says which file it came from.
bool holdsVersionLine(std::string_view text)
{
    constexpr std::string_view VersionKey = "Zudiruv_xy_version";
    const std::size_t key = text.find(VersionKey);
    if (key == std::string_view::npos)
        return false;
    const std::size_t lineEnd = std::min(text.find_first_of("\r\n", key), text.size());
    const std::size_t lineStart = text.find_last_of("\r\n", key);
    const std::string_view line = text.substr(lineStart == std::string_view::npos ? 0 : lineStart + 1,
                                              lineEnd - (lineStart == std::string_view::npos ? 0 : lineStart + 1));
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return false;
    std::string_view value = line.substr(equals + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    if (!value.empty() && (value.front() == '+' || value.front() == '-'))
        value.remove_prefix(1);
    const std::size_t digits = value.find_first_not_of("0123456789");
    return value.substr(0, digits).find_first_not_of('0') != std::string_view::npos;
}

} // namespace

void TargetRecordDeleter::operator()(ZudiruvTarget* target) const
{
    if (!target)
        return;
    Zudiruv_FreeTarget(target);
    delete target;
}

TargetRecordPtr makeEmptyTargetRecord()
{
    return TargetRecordPtr(new (std::nothrow) ZudiruvTarget{});
}

void releaseRows(ZudiruvTarget& target)
{
    Zudiruv_FreeTarget(&target);
    target.Row_Table = nullptr;
    target.Heap = nullptr;
    target.Patch_Positions = nullptr;
    target.Patch_Position_Count = 0;
}

ParsedTarget parseTargetText(std::string_view header, std::string_view targetText)
{
    ParsedTarget result;
    result.record = makeEmptyTargetRecord();
    if (!result.record)
        return result;
    const std::string headerLines = withLineFeeds(header, false);
    const std::string targetLines = withLineFeeds(targetText, true);
    if (!holdsVersionLine(headerLines + targetLines)) {
        Zudiruv_ParseFile(result.record.get(), nullptr);
        releaseRows(*result.record);
        return result;
    }
    TemporaryFile file;
    if (file.isOpen() && file.write(headerLines) && file.write(targetLines) && file.close())
        result.parsed = Zudiruv_ParseFile(result.record.get(), file.path().c_str()) != 0;
    else
        Zudiruv_ParseFile(result.record.get(), nullptr); // the library's defaults, refused as a parse
    releaseRows(*result.record);
    return result;
}

} // namespace jobcore
