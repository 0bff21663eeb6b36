#include "report/ReportGenerator.h"

#include "api/ErrorReporting.h"
#include "report/FolderPaths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>

namespace kandrelvlt {
namespace {

// A whole decimal number and nothing else.
std::optional<long> decimalNumber(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0')
        return std::nullopt;
    return value;
}

} // namespace

ReportGenerator::ReportGenerator(Job* job, std::string measurementPath, std::string folder)
    : folder_(std::move(folder))
    , measurementPath_(std::move(measurementPath))
    , job_(job)
{
}

ReportGenerator::~ReportGenerator() = default;

void ReportGenerator::report(const char* text) const
{
    reportError(errorHandler_, text);
}

bool ReportGenerator::fail(int& code, LoadCode value, const char* text) const
{
    code = value;
    report(text);
    return false;
}

std::string ReportGenerator::reportType() const
{
    std::string type;
    if (job_)
        job_->getEitherValue("VLTReportTemplate", "VLTReportType", type);
    return type;
}

bool ReportGenerator::generate()
{
    int code = Loaded;
    if (!loadReferencesAndTolerances(job_, code, measurementPath_))
        return false;
    return evaluate();
}

bool ReportGenerator::loadReferencesAndTolerances(Job* job, int& code, const std::string& measurementPath)
{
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
    const std::optional<std::string> resolvedTolerances = resolveJobPath(tolerancePath, "Tolerances", folder_);

    toleranceSettings_ = std::make_unique<ToleranceSettings>(1000.0f);
    if (!resolvedTolerances || !toleranceSettings_->load(*resolvedTolerances))
        return fail(code, ToleranceNotLoaded, "Tolerance file could not be loaded");

    code = Loaded;
    return true;
}

bool ReportGenerator::evaluate()
{
    // The measurement, the statistics and the verdict follow with the reference reader.
    measurementDataPath_ = measurementPath_ + ".cxf";
    return false;
}

} // namespace kandrelvlt
