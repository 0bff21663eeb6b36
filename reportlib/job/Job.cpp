#include "job/Job.h"

#include "api/ErrorReporting.h"
#include "job/JobDataHeader.h"
#include "kandrel/library.h"
#include "kandrel/settings.h"
#include "kandrel/target.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <string_view>
#include <unistd.h>

namespace kandrelvlt {
namespace {

constexpr const char* MissingJobText = "The jobfile passed as parameter does not exist.";
constexpr const char* InvalidJobText = "The jobfile passed as parameter has an invalid format";

std::string lowerAscii(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

bool canOpen(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

// A private temporary file (0600, in $TMPDIR) that is removed however the caller leaves.
class TemporaryFile {
public:
    TemporaryFile()
    {
        const char* folder = std::getenv("TMPDIR");
        path_ = std::string(folder && *folder ? folder : "/tmp") + "/kandrelvlt-job-XXXXXX";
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

void ensureDeviceLibrary()
{
    if (!Zudiruv_Get_s_bLibraryInitialized())
        Zudiruv_InitLibrary_d(1);
}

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

std::string jobBaseName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = file.rfind('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

void Job::report(const char* text) const
{
    reportError(errorHandler_, text);
}

bool Job::getValue(const std::string& name, std::string& value) const
{
    for (const auto& [key, text] : properties_) {
        if (key == name) {
            value = text;
            return true;
        }
    }
    return false;
}

bool Job::getEitherValue(const std::string& first, const std::string& second, std::string& value) const
{
    return getValue(first, value) || getValue(second, value);
}

void Job::setValue(const std::string& name, const std::string& value)
{
    for (auto& [key, text] : properties_) {
        if (key == name) {
            text = value;
            return;
        }
    }
    properties_.emplace_back(name, value);
}

void Job::parseCommandList(const std::string& text)
{
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        if (stop > start)
            commandList_.push_back(text.substr(start, stop - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

bool Job::load(const std::string& path)
{
    if (!canOpen(path)) {
        report(MissingJobText);
        return false;
    }
    bool read = false;
    const std::string lower = lowerAscii(path);
    if (lower.size() >= 4) {
        if (lower.find(".txt") != std::string::npos)
            read = readVersion3Job(path);
        else if (lower.find(".xml") != std::string::npos)
            read = readVersion4Job(path);
    }
    hash_.clear();
    measuringMode_ = Zudiruv_Get_MeasuringMode();

    if (read && target_) {
        Zudiruv_FreeTarget(target_.get());
        target_->Row_Table = nullptr;
        target_->Heap = nullptr;
        ZudiruvTarget& t = *target_;
        if (t.Continuous_Measurement_Mode == 4 || t.Continuous_Measurement_Mode == 5) {
            t.Use_AutoRecognition = 1;
            if (t.Continuous_Measurement_Page > t.Number_of_Pages)
                t.Continuous_Measurement_Page = 1;
        }
    }
    if (!read) {
        report(InvalidJobText);
        return false;
    }
    return true;
}

bool Job::readVersion3Job(std::string path)
{
    if (!canOpen(path))
        return false;
    // A quoted path keeps its closing quote; it is not part of the file name.
    if (const std::size_t quote = path.rfind('"'); quote != std::string::npos)
        path.erase(quote);
    name_ = jobBaseName(path);
    version3_ = true;
    target_ = makeEmptyTargetRecord();
    if (!target_)
        return false;
    return Zudiruv_ParseFile(target_.get(), path.c_str()) != 0;
}

bool Job::readVersion4Job(const std::string& path)
{
    properties_.clear();
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS)
        return false;
    name_ = jobBaseName(path);

    for (const tinyxml2::XMLElement* job = document.FirstChildElement("Job"); job;
         job = job->NextSiblingElement("Job")) {
        for (const tinyxml2::XMLElement* child = job->FirstChildElement(); child; child = child->NextSiblingElement()) {
            const std::string_view tag = child->Name();
            const char* text = child->GetText();
            if (tag == "Type") {
                if (!text || std::string_view(text) != "eVLTJob")
                    return false;
                setValue("Type", "eVLTJob");
            } else if (tag == "ZudiruvTarget") {
                if (!text || !*text)
                    return false;
                target_ = buildTargetFromText(text, properties_);
                if (!target_)
                    return false;
            } else if (tag == "CommandList") {
                if (text)
                    parseCommandList(text);
            } else {
                properties_.emplace_back(std::string(tag), text ? text : "");
            }
        }
    }
    if (!target_)
        return false;
    for (const auto& property : properties_)
        if (lowerAscii(property.first) == "pos1")
            target_->Pos_Number = 1;
    hash_.clear();
    return true;
}

TargetRecordPtr Job::buildTargetFromText(const std::string& targetText,
                                         const std::vector<std::pair<std::string, std::string>>& properties)
{
    TemporaryFile file;
    if (!file.isOpen())
        return nullptr;
    const std::string header = withLineFeeds(jobDataHeader(properties), false);
    if (!file.write(header) || !file.write(withLineFeeds(targetText, true)) || !file.close())
        return nullptr;
    TargetRecordPtr target = makeEmptyTargetRecord();
    if (!target || Zudiruv_ParseFile(target.get(), file.path().c_str()) == 0)
        return nullptr;
    return target;
}

} // namespace kandrelvlt
