#include "jobcore/JobTargetRecord.h"

#include "kandrel/target.h"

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
    TemporaryFile file;
    if (file.isOpen() && file.write(withLineFeeds(header, false)) && file.write(withLineFeeds(targetText, true))
        && file.close())
        result.parsed = Zudiruv_ParseFile(result.record.get(), file.path().c_str()) != 0;
    else
        Zudiruv_ParseFile(result.record.get(), nullptr); // the library's defaults, refused as a parse
    releaseRows(*result.record);
    return result;
}

} // namespace jobcore
