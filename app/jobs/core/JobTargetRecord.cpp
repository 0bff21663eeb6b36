#include "jobcore/JobTargetRecord.h"

#include "kandrel/target.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <new>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace jobcore {
namespace {

// An anonymous file in memory that the device library reads by its name in /proc: a job is read
// without any folder to write in, so that a missing or full temporary folder is never taken for a
// fault of the job. Closed however the caller leaves.
class MemoryFile {
public:
    MemoryFile()
    {
        fd_ = ::memfd_create("tessora-job", MFD_CLOEXEC);
        if (fd_ < 0)
            failure_ = systemFailure("no file in memory for the job's target text");
    }
    ~MemoryFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // Empty once the bytes are in and the file can be opened by its name.
    const std::string& failure() const { return failure_; }
    const std::string& path() const { return path_; }

    void write(std::string_view bytes)
    {
        while (failure_.empty() && !bytes.empty()) {
            const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                failure_ = systemFailure("the job's target text could not be put in memory");
                return;
            }
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
    }
    // The name the device library opens; checked here, so that a system without /proc is named as
    // such, not by the library as a file of the job's that cannot be opened.
    void name()
    {
        if (!failure_.empty())
            return;
        path_ = "/proc/self/fd/" + std::to_string(fd_);
        const int opened = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (opened < 0)
            failure_ = systemFailure("the job's target text in memory cannot be opened as " + path_);
        else
            ::close(opened);
    }

private:
    static std::string systemFailure(const std::string& what) { return what + ": " + std::strerror(errno); }

    int fd_ = -1;
    std::string path_;
    std::string failure_;
};

// Hands `bytes` to the device library as the file it parses into `record`.
void parseBytes(ZudiruvTarget& record, std::initializer_list<std::string_view> bytes, ParsedTarget& result)
{
    MemoryFile file;
    for (std::string_view block : bytes)
        file.write(block);
    file.name();
    result.failure = file.failure();
    if (result.failure.empty())
        result.parsed = Zudiruv_ParseFile(&record, file.path().c_str()) != 0;
    else
        Zudiruv_ParseFile(&record, nullptr); // the library's defaults, refused as a parse
}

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
// without one it refuses the text and names the file it read, here a file in memory that no user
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
    parseBytes(*result.record, {headerLines, targetLines}, result);
    releaseRows(*result.record);
    return result;
}

ParsedTarget parseTargetFile(std::string_view bytes, std::string_view jobName)
{
    ParsedTarget result;
    result.record = makeEmptyTargetRecord();
    if (!result.record)
        return result;
    if (!holdsVersionLine(bytes)) {
        Zudiruv_ParseFile(result.record.get(), nullptr);
        releaseRows(*result.record);
        return result;
    }
    parseBytes(*result.record, {bytes}, result);
    releaseRows(*result.record);
    ZudiruvTarget& record = *result.record;
    const std::size_t kept = std::min(jobName.size(), sizeof record.Job_Name - 1);
    std::memcpy(record.Job_Name, jobName.data(), kept);
    record.Job_Name[kept] = '\0';
    return result;
}

} // namespace jobcore
