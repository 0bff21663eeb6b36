/*
 * Runs one report from the job to the written file. generate loads the references and tolerances,
 * evaluates the measurement and then has the parser fill the values before the report is written;
 * the first step that fails ends the run. The order matters because each step reads members that
 * the one before has set: evaluate needs the loaded sets, and the report values need the
 * evaluation. Loading problems reach the caller as a code and as a text for the error handler.
 */
#include "report/ReportGenerator.h"

#include "api/ErrorReporting.h"
#include "report/FolderPaths.h"
#include "report/Evaluation.h"
#include "report/MeasurementPlacement.h"
#include "report/TemplateParser.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace kandrelvlt {
namespace {

// A whole decimal number and nothing else.
std::optional<long> decimalNumber(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    // strtol sets errno on overflow but does not clear it, so an earlier error would otherwise
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Refuses overflow, text without digits and anything left after the number: "2" is accepted,
    // "2x" is not.
    if (errno != 0 || end == text.c_str() || *end != '\0')
        return std::nullopt;
    return value;
}

} // namespace

// The job is kept as a plain pointer and not deleted here, so it has to outlive the run. The
// parser receives the run while members declared after parser_ are not yet constructed, so its
// constructor must not read them.
ReportGenerator::ReportGenerator(Job* job, std::string measurementPath, std::string folder)
    : folder_(std::move(folder))
    , measurementPath_(std::move(measurementPath))
    , job_(job)
    , parser_(std::make_unique<GPDFTemplateParser>(this))
{
}

ReportGenerator::~ReportGenerator()
{
    // The parser is stopped before anything it may ask for goes away.
    parser_->setAbortRequested();
    parser_.reset();
}

void ReportGenerator::report(const char* text) const
{
    reportError(errorHandler_, text);
}

// Returns false in every case, so that a failing step can set the code, tell the handler and leave
// in one statement.
bool ReportGenerator::fail(int& code, LoadCode value, const char* text) const
{
    code = value;
    report(text);
    return false;
}

std::string ReportGenerator::reportType() const
{
    // A job saved without a template name carries the key empty; its report type is then the
    // VLTReportType, as the report's ReportType element shows it.
    std::string type;
    if (job_ && (!job_->getValue("VLTReportTemplate", type) || type.empty()))
        job_->getValue("VLTReportType", type);
    return type;
}

bool ReportGenerator::generate()
{
    int code = Loaded;
    // The code is not passed on from here; a caller of generate learns the reason from the error
    // handler's text.
    if (!loadReferencesAndTolerances(job_, code, measurementPath_))
        return false;
    if (!evaluate())
        return false;
    return produceReport();
}

bool ReportGenerator::loadReferencesAndTolerances(Job* job, int& code, const std::string& measurementPath)
{
    // Stored before the first check, so the text that measurementConditionText returns is this
    // path even when loading fails.
    measurementCondition_ = measurementPath;
    if (!job)
        return fail(code, NoJob, "Job is null");

    std::string referenceType;
    job->getValue("ReferenceType", referenceType);
    const std::optional<long> type = decimalNumber(referenceType);
    if (!type || *type < 1 || *type > 3)
        return fail(code, NoReferenceInformation, "Job does not have valid reference information");

    std::string tolerancePath;
    job->getValue("VLTSettingsFile", tolerancePath);
    if (tolerancePath.empty())
        return fail(code, NoToleranceInformation, "No tolerance information");
    std::string referencePath;
    job->getValue("VLTReferenceFile", referencePath);
    const ZudiruvTarget* target = job->target();
    const std::string chartReferencePath =
        target ? std::string(target->Reference_File_Name, strnlen(target->Reference_File_Name, sizeof target->Reference_File_Name))
               : std::string();

    // New objects replace the sets of an earlier load at once. After a failure further down, the
    // run holds these new, possibly empty sets and not the earlier ones.
    referenceSet_ = std::make_unique<ReferenceFile>();
    chartReferenceSet_ = std::make_unique<ReferenceFile>();
    toleranceSettings_ = std::make_unique<ToleranceSettings>(1000.0f);
    // A set whose count differs from the chart's patches cannot be compared patch by patch.
    auto countMatches = [target](const ReferenceFile& file) {
        // Without a target nothing matches, so a job that has none ends with ReferenceNotLoaded.
        return target && file.rowCount() == target->Number_of_Patches;
    };

    const std::optional<std::string> resolvedReference = resolveJobPath(referencePath, "VLTReferences", folder_);
    if (!resolvedReference || !referenceSet_->load(*resolvedReference) || !countMatches(*referenceSet_))
        return fail(code, ReferenceNotLoaded, "Reference file could not be loaded");

    const std::optional<std::string> resolvedChartReference = resolveJobPath(chartReferencePath, "References", folder_);
    // Unlike the job's reference above, the chart reference has separate codes for a failed load
    // and for a wrong row count.
    if (!resolvedChartReference || !chartReferenceSet_->load(*resolvedChartReference))
        return fail(code, ChartReferenceNotLoaded, "Chart reference file could not be loaded");
    if (!countMatches(*chartReferenceSet_))
        return fail(code, ChartReferenceSetCount, "Chart reference file with incorrect number of sets");

    const std::optional<std::string> resolvedTolerances = resolveJobPath(tolerancePath, "Tolerances", folder_);
    std::string refusal;
    if (!resolvedTolerances || !toleranceSettings_->load(*resolvedTolerances, &refusal)) {
        // The reason, when the file gave one, follows the text the caller knows.
        const std::string text = "Tolerance file could not be loaded" + (refusal.empty() ? std::string() : ": " + refusal);
        // The text is a local string, so the pointer given to the handler is good only during the
        // call.
        return fail(code, ToleranceNotLoaded, text.c_str());
    }

    code = Loaded;
    return true;
}

bool ReportGenerator::produceReport()
{
    if (!parser_->fillTagValues())
        return false;
    return writeReport();
}

bool ReportGenerator::loadMeasurement(const std::string& path)
{
    ZudiruvTarget* jobTarget = job_ ? job_->target() : nullptr;
    const std::string layout =
        jobTarget ? std::string(jobTarget->File_Format, strnlen(jobTarget->File_Format, sizeof jobTarget->File_Format)) : std::string();
    // Needed only until the rows are copied into the target. The file must have exactly as many
    // rows as the chart has patches: for 100 patches, 99 rows are refused as well as 101. A
    // negative patch count is ruled out before the cast, which would turn -1 into a huge limit.
    ReferenceFile measured;
    // More rows than the chart's patches cannot be its measurement: such a file is not read whole.
    if (!jobTarget || jobTarget->Number_of_Patches < 0
        || !measured.loadCxf(path, layout, static_cast<std::size_t>(jobTarget->Number_of_Patches))
        || measured.rowCount() != jobTarget->Number_of_Patches) {
        report("Measurement file is invalid.");
        return false;
    }
    measurementDataPath_ = path;
    // From here the run works on the job's own record instead of ownTarget_. The switch comes
    // after the checks, so a refused file leaves the earlier target in use.
    target_ = jobTarget;
    // Either set may be null when this method is called without loadReferencesAndTolerances before
    // it.
    if (referenceSet_)
        referenceSet_->setRowLength(target_->Patches_X);
    if (chartReferenceSet_)
        chartReferenceSet_->setRowLength(target_->Patches_X);
    MeasurementPlacement placement(*target_, measured);
    placement.place(layout);
    if (placement.usedFallback()) {
        const std::string note = "the chart layout \"" + layout + "\" has no placement of its own; placed row by row";
        reportNote(noteHandler_, note.c_str());
    }
    return true;
}

bool ReportGenerator::evaluate()
{
    // The measurement path comes without its extension: "run/a" reads "run/a.cxf". The date, time,
    // device and measurement texts use this full path later.
    measurementDataPath_ = measurementPath_ + ".cxf";
    if (!loadMeasurement(measurementDataPath_))
        return false;
    if (!referenceSet_)
        return false;
    // The statistics, the checker and the verdict come from the evaluation code shared with the
    // program (evaluateMeasurement).
    if (!evaluateMeasurement(*this))
        return false;
    // A report type with a checker takes its verdict from there, any other from the fixed rules.
    // Reading *toleranceSettings_ is possible here because evaluateMeasurement returns false when
    // the settings are null.
    verdict_ = evaluation_.checker ? evaluation_.checker->checkOverall()
                                   : vltcore::fixedRulesVerdict([this](int id) { return evaluation_.statisticOf(id); },
                                                                evaluation_.paperDifferences, *toleranceSettings_, reportType());
    return true;
}

} // namespace kandrelvlt
