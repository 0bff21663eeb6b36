// One report run: references, tolerance set, measurement, evaluation and the report XML.
#pragma once

#include "job/Job.h"
#include "kandrelvlt/kandrelvlt.h"
#include "reference/ReferenceFile.h"
#include "report/EvaluationResult.h"
#include "report/ToleranceSettings.h"
#include "vltcore/JobDataCode.h"

#include <memory>
#include <string>

namespace kandrelvlt {

class GPDFTemplateParser;

// The library's polymorphic root.
class Object {
public:
    virtual ~Object() = default;
};

class ReportGenerator : public Object {
public:
    // Result codes of loadReferencesAndTolerances, shared with the program's job-data check.
    using LoadCode = vltcore::JobDataCode;
    using enum vltcore::JobDataCode;

    ReportGenerator(Job* job, std::string measurementPath, std::string folder);
    ~ReportGenerator() override;

    void setErrorHandler(VltErrorHandler handler) { errorHandler_ = handler; }
    void setNoteHandler(VltNoteHandler handler) { noteHandler_ = handler; }
    void setAppVersion(std::string text) { appVersion_ = std::move(text); }

    bool generate();
    bool loadReferencesAndTolerances(Job* job, int& code, const std::string& measurementPath);
    bool evaluate();
    bool loadMeasurement(const std::string& path);
    // Fills every report value and writes the report; false when a value is missing, the fill was
    // stopped or the file could not be written.
    bool produceReport();
    // Writes the report when the fill succeeded; false (and the handler told) when it could not be
    // written. No half-written report is ever left.
    bool writeReport();
    bool writeReportXml(const std::string& path);

    // Value providers: a text, and `hasValue` false when there is none (the fill then fails).
    std::string printerNameText(bool& hasValue) const;
    std::string mediaNameText(bool& hasValue) const;
    std::string measurementDateText(bool& hasValue) const;
    std::string measurementTimeText(bool& hasValue) const;
    std::string creatorText(bool& hasValue) const;
    std::string deviceText(bool& hasValue) const;
    std::string referenceText(bool& hasValue) const;
    std::string measurementText(bool& hasValue) const;
    std::string evaluationText(bool& hasValue) const;
    std::string toleranceSetText(bool& hasValue) const;
    std::string colorDistanceFormulaText(bool& hasValue) const;
    std::string controlStripText(bool& hasValue) const;
    std::string patchCountText(bool& hasValue) const;
    std::string measurementConditionText(bool& hasValue) const;
    std::string backingText(bool& hasValue) const;
    int verdict() const { return verdict_; }
    std::string errorValueText(int id) const;
    std::string criterionStatus(bool asStatus, int id) const;
    std::string patchValueText(int patchIndex, int column) const;
    std::string spectralText(int patchIndex) const;
    bool isMediaRelative() const;

    const ToleranceSettings* toleranceSettings() const { return toleranceSettings_.get(); }
    const ReferenceFile* referenceSet() const { return referenceSet_.get(); }
    const ReferenceFile* chartReferenceSet() const { return chartReferenceSet_.get(); }
    ZudiruvTarget* target() const { return target_; }
    const GPDFTemplateParser& parser() const { return *parser_; }
    EvaluationResult& evaluation() { return evaluation_; }
    // "VLTReportTemplate" when the job has it and it is not empty, else "VLTReportType", else empty.
    std::string reportType() const;

private:
    void report(const char* text) const;
    bool fail(int& code, LoadCode value, const char* text) const;
    bool jobValue(const char* name, std::string& value) const;
    // The reference rows of patch i: the job's reference and the chart reference; null when missing.
    std::pair<const ReferenceFileSet*, const ReferenceFileSet*> referenceRows(int patchIndex) const;

    std::string folder_;
    std::unique_ptr<ToleranceSettings> toleranceSettings_;
    std::unique_ptr<ReferenceFile> referenceSet_;
    std::unique_ptr<ReferenceFile> chartReferenceSet_;
    EvaluationResult evaluation_;
    ZudiruvTarget ownTarget_{};
    ZudiruvTarget* target_ = &ownTarget_;
    std::string measurementDataPath_;
    int verdict_ = 1;
    std::string measurementPath_;
    Job* job_ = nullptr;
    std::unique_ptr<GPDFTemplateParser> parser_;
    std::string measurementCondition_;
    VltErrorHandler errorHandler_ = nullptr;
    VltNoteHandler noteHandler_ = nullptr;
    std::string appVersion_;
};

} // namespace kandrelvlt
