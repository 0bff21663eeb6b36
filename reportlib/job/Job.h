// The report library's job record: a trimmed job on standard strings, read from the version-4
// XML job file or the version-3 text job by the program's own job-file reader.
#pragma once

#include "jobcore/JobTargetRecord.h"
#include "kandrel/records.h"
#include "kandrelvlt/kandrelvlt.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kandrelvlt {

using jobcore::TargetRecordPtr;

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
    // What kept the job's target text from the device library, with the system's reason.
    std::string systemFailure_;
    VltErrorHandler errorHandler_ = nullptr;
};

// The job's target text is parsed by the device library's global instance, so it must exist. A
// run never links an instrument itself: a linked one is left alone, none is not looked for.
void ensureDeviceLibrary();

// The text after the last "/" and before the last "." after it; "\" is no separator here.
std::string jobBaseName(const std::string& path);

} // namespace kandrelvlt
