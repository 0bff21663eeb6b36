/*
 * Turns a job file into the target record, properties and command list that a report run works
 * with. load() checks that the file opens, picks one of two readers by the path, adjusts the
 * target it gets and, on failure, sends one text to the error handler, which has to be set
 * beforehand to receive it. Both readers fill the same members as they go, so what a reader stored
 * before it failed is still there after load() returns false.
 */
#include "job/Job.h"

#include "api/ErrorReporting.h"
#include "job/JobDataHeader.h"
#include "jobcore/JobFileReader.h"
#include "kandrel/library.h"
#include "kandrel/settings.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>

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

// A folder opens for reading on this platform but holds no job: it is read as a job of no form.
bool isFolder(const std::string& path)
{
    // With the error code passed in, a path whose state cannot be read counts as no folder instead
    // of throwing.
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

bool canOpen(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

} // namespace

void ensureDeviceLibrary()
{
    // A library that is already initialised is left as it is, so the call can be repeated before
    // each job.
    if (!Zudiruv_Get_s_bLibraryInitialized())
        Zudiruv_InitLibrary_d(1);
}

// The last dot splits the name: "/jobs/a.b.xml" gives "a.b", a name without a dot stays whole, and
// ".xml" gives an empty text.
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
    const std::string* found = jobcore::findValue(properties_, name);
    if (found)
        value = *found;
    return found != nullptr;
}

// The second name is looked up only when the first is missing; a first name with an empty value
// still counts as found.
bool Job::getEitherValue(const std::string& first, const std::string& second, std::string& value) const
{
    return getValue(first, value) || getValue(second, value);
}

void Job::setValue(const std::string& name, const std::string& value)
{
    jobcore::setValue(properties_, name, value);
}

bool Job::load(const std::string& path)
{
    if (!canOpen(path)) {
        report(MissingJobText);
        return false;
    }
    bool read = false;
    // Only this copy is lowered; the readers get the path as given, since file names may differ by
    // case alone.
    const std::string lower = lowerAscii(path);
    try {
        if (lower.size() >= 4 && !isFolder(path)) {
            if (lower.find(".txt") != std::string::npos)
                read = readVersion3Job(path);
            else if (lower.find(".xml") != std::string::npos)
                read = readVersion4Job(path);
        }
    } catch (const std::exception&) {
        // A file that fails while it is read (a read error, no memory) is no job either.
        read = false;
    }
    // Both members are set whether or not the read succeeded.
    hash_.clear();
    measuringMode_ = Zudiruv_Get_MeasuringMode();

    if (read && target_) {
        jobcore::releaseRows(*target_);
        ZudiruvTarget& t = *target_;
        // Modes 4 and 5 switch auto-recognition on whatever the job says. A page beyond the last
        // falls back to the first: page 5 of 3 becomes 1, page 3 of 3 stays.
        if (t.Continuous_Measurement_Mode == 4 || t.Continuous_Measurement_Mode == 5) {
            t.Use_AutoRecognition = 1;
            if (t.Continuous_Measurement_Page > t.Number_of_Pages)
                t.Continuous_Measurement_Page = 1;
        }
    }
    if (!read) {
        // A job the system kept from being read is not one of an invalid format.
        report(systemFailure_.empty() ? InvalidJobText : systemFailure_.c_str());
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
    // The record is stored even when `parsed` is false, but the read then counts as failed and
    // load() leaves the record unadjusted.
    jobcore::ParsedTarget read = jobcore::readVersion3(path);
    target_ = std::move(read.record);
    return target_ && read.parsed;
}

bool Job::readVersion4Job(const std::string& path)
{
    properties_.clear();
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

    // The rules limit the reader to jobs of this one type and have it call jobDataHeader for the
    // lines above the target text.
    jobcore::Version4Rules rules;
    rules.acceptType = [](const std::string& type) { return type == "eVLTJob"; };
    rules.header = jobDataHeader;
    rules.refusedTargetEnds = true;
    jobcore::Version4Job read = jobcore::readVersion4(bytes, rules);
    if (read.end == jobcore::Version4Job::End::NotXml)
        return false;
    if (read.end == jobcore::Version4Job::End::TargetUnread) {
        // Kept for load(), which reports it in place of the invalid-format text.
        systemFailure_ = "The jobfile passed as parameter could not be read: " + read.failure;
        return false;
    }
    // From here on, results stay even if a later check fails. The properties replace the earlier
    // ones, while the commands are added to the list.
    name_ = jobBaseName(path);
    properties_ = std::move(read.properties);
    if (read.commandList)
        commandList_.insert(commandList_.end(), read.commandList->begin(), read.commandList->end());
    if (read.end != jobcore::Version4Job::End::Read)
        return false;
    // A file that brings no target leaves an earlier one in place; with neither, the read fails.
    if (read.target)
        target_ = std::move(read.target);
    if (!target_)
        return false;
    // The key alone decides, in any letter case; its value is not looked at.
    for (const auto& property : properties_)
        if (lowerAscii(property.first) == "pos1")
            target_->Pos_Number = 1;
    hash_.clear();
    return true;
}

} // namespace kandrelvlt
