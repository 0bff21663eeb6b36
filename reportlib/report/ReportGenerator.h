// One report run: references, tolerance set, measurement, evaluation and the report XML.
#pragma once

#include "job/Job.h"
#include "kandrelvlt/kandrelvlt.h"
#include "reference/ReferenceFile.h"
#include "report/ToleranceSettings.h"

#include <memory>
#include <string>

namespace kandrelvlt {

// The library's polymorphic root.
class Object {
public:
    virtual ~Object() = default;
};

class ReportGenerator : public Object {
public:
    // Result codes of loadReferencesAndTolerances, shared with the program's job-data check.
    enum LoadCode {
        Loaded = 0,
        NoJob = 1,
        NoReferenceInformation = 2,
        NoToleranceInformation = 3,
        ReferenceNotLoaded = 5,
        ChartReferenceNotLoaded = 6,
        ChartReferenceSetCount = 7,
        ToleranceNotLoaded = 8,
    };

    ReportGenerator(Job* job, std::string measurementPath, std::string folder);
    ~ReportGenerator() override;

    void setErrorHandler(VltErrorHandler handler) { errorHandler_ = handler; }
    void setAppVersion(std::string text) { appVersion_ = std::move(text); }

    bool generate();
    bool loadReferencesAndTolerances(Job* job, int& code, const std::string& measurementPath);
    bool evaluate();
    bool loadMeasurement(const std::string& path);

    const ToleranceSettings* toleranceSettings() const { return toleranceSettings_.get(); }
    const ReferenceFile* referenceSet() const { return referenceSet_.get(); }
    const ReferenceFile* chartReferenceSet() const { return chartReferenceSet_.get(); }
    ZudiruvTarget* target() const { return target_; }
    // "VLTReportTemplate" when the job has it, else "VLTReportType", else empty.
    std::string reportType() const;

private:
    void report(const char* text) const;
    bool fail(int& code, LoadCode value, const char* text) const;

    std::string folder_;
    std::unique_ptr<ToleranceSettings> toleranceSettings_;
    std::unique_ptr<ReferenceFile> referenceSet_;
    std::unique_ptr<ReferenceFile> chartReferenceSet_;
    ZudiruvTarget ownTarget_{};
    ZudiruvTarget* target_ = &ownTarget_;
    std::string measurementDataPath_;
    int verdict_ = 1;
    std::string measurementPath_;
    Job* job_ = nullptr;
    std::string measurementCondition_;
    VltErrorHandler errorHandler_ = nullptr;
    std::string appVersion_;
};

} // namespace kandrelvlt
