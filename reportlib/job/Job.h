// The report library's job record: a trimmed, Qt-free twin of the program's job, read from the
// version-4 XML job file or the version-3 text job.
#pragma once

#include "kandrel/records.h"
#include "kandrelvlt/kandrelvlt.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kandrelvlt {

// Releases the rows the device library gave a target record, then the record.
struct TargetRecordDeleter {
    void operator()(ZudiruvTarget* target) const;
};
using TargetRecordPtr = std::unique_ptr<ZudiruvTarget, TargetRecordDeleter>;
TargetRecordPtr makeEmptyTargetRecord();

class Job {
public:
    Job() = default;
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    void setErrorHandler(VltErrorHandler handler) { errorHandler_ = handler; }

    // Reads the job file; the form is chosen by ".txt", then ".xml" anywhere in the lower-case path.
    bool load(const std::string& path);

    // Exact, case-sensitive; the output is left alone when the name is missing.
    bool getValue(const std::string& name, std::string& value) const;
    bool getEitherValue(const std::string& first, const std::string& second, std::string& value) const;
    void setValue(const std::string& name, const std::string& value);

    ZudiruvTarget* target() const { return target_.get(); }
    const std::string& name() const { return name_; }
    bool isVersion3() const { return version3_; }
    int measuringMode() const { return measuringMode_; }
    const std::vector<std::string>& commandList() const { return commandList_; }
    const std::vector<std::pair<std::string, std::string>>& properties() const { return properties_; }

    // Appends every non-empty piece of the text between line feeds and carriage returns.
    void parseCommandList(const std::string& text);

    // A target record parsed by the device library from the job-data header (one
    // <name>value</name> line per property) followed by the target text; null when no
    // temporary file could be made or the text does not parse.
    static TargetRecordPtr buildTargetFromText(const std::string& targetText,
                                               const std::vector<std::pair<std::string, std::string>>& properties);

private:
    bool readVersion3Job(std::string path);
    bool readVersion4Job(const std::string& path);
    void report(const char* text) const;

    TargetRecordPtr target_;
    std::vector<std::string> commandList_;
    std::string name_ = "New Job";
    bool version3_ = false;
    int measuringMode_ = 1;
    std::vector<std::pair<std::string, std::string>> properties_;
    std::string hash_;
    VltErrorHandler errorHandler_ = nullptr;
};

// The job's target text is parsed by the device library's global instance, so it must exist. A
// run never links an instrument itself: a linked one is left alone, none is not looked for.
void ensureDeviceLibrary();

// The text after the last "/" and before the last "." after it; "\" is no separator here.
std::string jobBaseName(const std::string& path);

} // namespace kandrelvlt
