// The report values of a run: what each tag, criterion and patch cell of the report reads.
#include "report/ReportGenerator.h"

#include "vltcore/ChartLayout.h"
#include "vltcore/NumberText.h"
#include "vltcore/ReportTexts.h"

#include <tinyxml2.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace kandrelvlt {
namespace {

constexpr const char* LibraryVersion = "1.06";

std::string fieldText(const char* field, std::size_t size)
{
    // The record's text fields have a fixed size and may fill it without a terminator, so the
    // length search stops at the field's end.
    return std::string(field, strnlen(field, size));
}

bool digitsAt(const std::string& text, std::ptrdiff_t at, std::ptrdiff_t count)
{
    // Callers count back from the end of a name, so a short name gives a negative start. That
    // answers false here, before the start is used as an index.
    if (at < 0 || at + count > static_cast<std::ptrdiff_t>(text.size()))
        return false;
    // isdigit is undefined for negative values, which a plain char above 127 can have; the cast
    // prevents that.
    for (std::ptrdiff_t i = at; i < at + count; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[static_cast<std::size_t>(i)])))
            return false;
    return true;
}

// The modification time of a file in local time, when it can be read.
bool fileTime(const std::string& path, std::tm& local)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return false;
    // localtime_r writes into the caller's struct and not into a shared buffer, so other threads
    // cannot change the result.
    return ::localtime_r(&info.st_mtime, &local) != nullptr;
}

std::string twoDigits(int value)
{
    char text[16];
    // 7 becomes "07"; a number with more than two digits is written in full.
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

} // namespace

bool ReportGenerator::jobValue(const char* name, std::string& value) const
{
    // A run without a job answers like a job without the key, so the value methods can call this
    // without testing job_ first.
    return job_ && job_->getValue(name, value);
}

std::string ReportGenerator::printerNameText(bool& hasValue) const
{
    std::string value;
    hasValue = jobValue("VLTPrinter", value);
    return value;
}

std::string ReportGenerator::mediaNameText(bool& hasValue) const
{
    std::string value;
    hasValue = jobValue("VLTMedia", value);
    return value;
}

// A name ending in the stamp yyyyMMddHHmmss and two more characters gives date and time; else the
// data file's modification time does.
std::string ReportGenerator::measurementDateText(bool&) const
{
    // The first ".cxf" in the whole path counts, folder names included. The stamp's 14 digits and
    // the two characters after them put the year 16 characters before it, the month 4 further on
    // and the day 6. Only digits are checked for, not whether they form a real date.
    const std::size_t cxf = measurementDataPath_.find(".cxf");
    const auto e = cxf == std::string::npos ? std::ptrdiff_t(-1) : static_cast<std::ptrdiff_t>(cxf);
    if (e >= 0 && digitsAt(measurementDataPath_, e - 16, 8)) {
        const std::string& p = measurementDataPath_;
        const auto at = static_cast<std::size_t>(e - 16);
        return p.substr(at, 4) + "-" + p.substr(at + 4, 2) + "-" + p.substr(at + 6, 2);
    }
    std::tm local{};
    if (!fileTime(measurementDataPath_, local))
        return {};
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
    return std::to_string(local.tm_year + 1900) + "-" + twoDigits(local.tm_mon + 1) + "-" + twoDigits(local.tm_mday);
}

std::string ReportGenerator::measurementTimeText(bool&) const
{
    const std::size_t cxf = measurementDataPath_.find(".cxf");
    const auto e = cxf == std::string::npos ? std::ptrdiff_t(-1) : static_cast<std::ptrdiff_t>(cxf);
    // The time starts 8 characters before ".cxf", right after the date digits: "093005" gives
    // "09:30:05". It is tested separately from the date, so one of the two can come from the name
    // and the other from the file's modification time.
    if (e >= 0 && digitsAt(measurementDataPath_, e - 8, 6)) {
        const std::string& p = measurementDataPath_;
        const auto at = static_cast<std::size_t>(e - 8);
        return p.substr(at, 2) + ":" + p.substr(at + 2, 2) + ":" + p.substr(at + 4, 2);
    }
    std::tm local{};
    if (!fileTime(measurementDataPath_, local))
        return {};
    return twoDigits(local.tm_hour) + ":" + twoDigits(local.tm_min) + ":" + twoDigits(local.tm_sec);
}

std::string ReportGenerator::creatorText(bool&) const
{
    std::string text = std::string("KandrelVLT ") + LibraryVersion;
    if (!appVersion_.empty())
        text += " " + appVersion_;
    return text;
}

// The instrument model of the measurement's CxF file, cut before "MN" and then before the last ",".
std::string ReportGenerator::deviceText(bool&) const
{
    std::ifstream file(measurementDataPath_, std::ios::binary);
    if (!file)
        return {};
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::size_t at = text.find('<');
    // Steps over leading "<?" lines such as the XML declaration, each time going on at the first
    // '<' after the line's end, so that parsing starts at the first other tag.
    while (at != std::string::npos && at + 1 < text.size() && text[at + 1] == '?') {
        const std::size_t lineEnd = text.find('\n', at);
        at = lineEnd == std::string::npos ? std::string::npos : text.find('<', lineEnd);
    }
    // Cutting after the last '>' keeps trailing bytes away from the parser. The test below also
    // covers a text in which no closing bracket follows the start.
    const std::size_t end = text.rfind('>');
    if (at == std::string::npos || end == std::string::npos || end < at)
        return {};
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    // The length is passed along because the part to parse does not end where the string does.
    if (document.Parse(text.data() + at, end - at + 1) != tinyxml2::XML_SUCCESS)
        return {};
    const tinyxml2::XMLElement* element = document.RootElement();
    // Follows the first matching child at each level. Once a step finds nothing, element stays
    // null through the remaining names and the result is an empty text. The names are compared
    // with their "cc:" prefix as written.
    for (const char* name : {"cc:Resources", "cc:ColorSpecificationCollection", "cc:ColorSpecification",
                             "cc:MeasurementSpec", "cc:Device", "cc:Model"})
        element = element ? element->FirstChildElement(name) : nullptr;
    const char* model = element ? element->GetText() : nullptr;
    std::string value = model ? model : "";
    // The order of the two cuts matters: "Model X, rev 2 MN55, a" first becomes "Model X, rev 2 "
    // and then "Model X". Cutting at the last comma first would remove only ", a" and leave the
    // revision in the text.
    if (const std::size_t mn = value.find("MN"); mn != std::string::npos)
        value.erase(mn);
    if (const std::size_t comma = value.rfind(','); comma != std::string::npos)
        value.erase(comma);
    return value;
}

std::string ReportGenerator::referenceText(bool& hasValue) const
{
    std::string value;
    // Here hasValue tells only whether there is a job. A job without the key still counts as
    // having a value, while in printerNameText a missing key makes the fill fail. evaluationText
    // and toleranceSetText follow the same rule as this method.
    hasValue = job_ != nullptr;
    jobValue("VLTReferenceFile", value);
    return vltcore::shortenStoredName(value, "VLTReferences", false);
}

std::string ReportGenerator::measurementText(bool&) const
{
    std::ifstream file(measurementDataPath_, std::ios::binary);
    // The path is shown only when the file can be opened for reading; otherwise the text is empty.
    return file ? measurementDataPath_ : std::string();
}

std::string ReportGenerator::evaluationText(bool& hasValue) const
{
    std::string value;
    hasValue = job_ != nullptr;
    jobValue("VLTMediaType", value);
    return std::string(vltcore::evaluationText(value));
}

std::string ReportGenerator::toleranceSetText(bool& hasValue) const
{
    std::string value;
    hasValue = job_ != nullptr;
    jobValue("VLTSettingsFile", value);
    return vltcore::shortenStoredName(value, "Tolerances", false);
}

std::string ReportGenerator::colorDistanceFormulaText(bool& hasValue) const
{
    // Without tolerance settings there is no formula to name, and the false value makes the fill
    // fail.
    hasValue = toleranceSettings_ != nullptr;
    return hasValue ? std::string(vltcore::reportFormulaText(toleranceSettings_->colorDistanceFormula)) : std::string();
}

std::string ReportGenerator::controlStripText(bool& hasValue) const
{
    // Reads the job's record directly and not target_, which is the run's own record until a
    // measurement has been loaded.
    const ZudiruvTarget* jobTarget = job_ ? job_->target() : nullptr;
    hasValue = jobTarget != nullptr;
    if (!jobTarget)
        return {};
    return vltcore::shortenStoredName(fieldText(jobTarget->Reference_File_Name, sizeof jobTarget->Reference_File_Name),
                                      "References", true);
}

std::string ReportGenerator::patchCountText(bool&) const
{
    return std::to_string(target_->Number_of_Patches);
}

std::string ReportGenerator::measurementConditionText(bool&) const
{
    return measurementCondition_;
}

std::string ReportGenerator::backingText(bool&) const
{
    return "White Backing";
}

bool ReportGenerator::isMediaRelative() const
{
    std::string value;
    // A missing job or key counts as media relative; only a stored value that reads as 1 turns it
    // off.
    if (!job_ || !jobValue("VLTMediaType", value))
        return true;
    return vltcore::scanInt(value) != 1;
}

std::string ReportGenerator::errorValueText(int id) const
{
    // Ids 11 and 14 are shown as 0.0 whatever their statistic is. An id outside 0 to 43 gives 0.0
    // as well, through statisticOf, while a criterion that was not computed arrives as -1.0.
    const double statistic = id == 11 || id == 14 ? 0.0 : evaluation_.statisticOf(id);
    return vltcore::criterionValueText(statistic, reportType());
}

std::string ReportGenerator::criterionStatus(bool asStatus, int id) const
{
    // When the report type has a checker, it answers for both the limit text and the status, and
    // the fixed rules below are not asked. asStatus selects which of the two the caller gets.
    if (const CriterionChecker* checker = evaluation_.checker.get()) {
        if (!asStatus)
            return checker->toleranceText(id);
        switch (checker->checkCriterion(id)) {
        case 1: return "GREEN";
        case 2: return "YELLOW";
        case 3: return "RED";
        default: return {};
        }
    }
    // Gives the fixed rules a record to read when the run has no tolerance settings, so the call
    // below needs no null case.
    const vltcore::ToleranceRecord none = vltcore::ToleranceRecord::withThreshold(1000.0f);
    const vltcore::CriterionJudgement judgement = vltcore::shownCriterion(id, evaluation_.statisticOf(id),
        toleranceSettings_ ? *toleranceSettings_ : none, evaluation_.paperDifferences, reportType());
    return asStatus ? judgement.status : judgement.limit;
}

std::pair<const ReferenceFileSet*, const ReferenceFileSet*> ReportGenerator::referenceRows(int patchIndex) const
{
    if (!referenceSet_ || !chartReferenceSet_)
        return {nullptr, nullptr};
    // Both rows are looked up with the same layout name and the columnFirst flag of the
    // evaluation, the way evaluateMeasurement finds its reference rows. Otherwise the name and the
    // colours in one report line could belong to different patches.
    const std::string layout = fieldText(target_->File_Format, sizeof target_->File_Format);
    return {referenceSet_->rowForPatch(evaluation_.columnFirst, patchIndex, layout),
            chartReferenceSet_->rowForPatch(evaluation_.columnFirst, patchIndex, layout)};
}

std::string ReportGenerator::patchValueText(int patchIndex, int column) const
{
    if (patchIndex < 0 || patchIndex >= target_->Number_of_Patches)
        return {};
    const auto [reference, chart] = referenceRows(patchIndex);
    if (!reference || !chart)
        return {};
    const auto found = evaluation_.patches.find(patchIndex);
    // A patch that the evaluation left out, because a row or a reading was missing, shows zeros
    // for its colours and its delta E.
    const PatchResult patch = found != evaluation_.patches.end() ? found->second : PatchResult{};
    switch (column) {
    case 0: return chart->displayName();
    // Columns 2 to 4 are the reference L*, a* and b*, and 5 to 7 the measured ones, so column 3
    // reads index 1 and column 7 index 2. Column 9, the status, leaves the switch and is worked
    // out below; a column not listed gives an empty text.
    case 2: case 3: case 4: return vltcore::formatFixed(patch.referenceLab[column - 2], 2);
    case 5: case 6: case 7: return vltcore::formatFixed(patch.measuredLab[column - 5], 2);
    case 8: return vltcore::formatFixed(patch.deltaE, 2);
    case 9: break;
    default: return {};
    }
    if (const CriterionChecker* checker = evaluation_.checker.get()) {
        // The checker's answer is final: a value outside 1 to 3 gives an empty status and does not
        // fall through to the fixed rules.
        switch (checker->checkPatch(patchIndex, *chart)) {
        case 1: return "GREEN";
        case 2: return "YELLOW";
        case 3: return "RED";
        default: return {};
        }
    }
    using vltcore::PatchClass;
    PatchClass patchClass = PatchClass::Other;
    // The classes are tested in this order and the first match counts, so a patch that is both
    // primary and gray balance is judged as primary. Without CMYK values in the chart reference
    // every patch stays Other.
    if (chartReferenceSet_->hasCmyk()) {
        if (chart->isPrimaryOrSecondary())
            patchClass = PatchClass::Primary;
        else if (chart->isPaper())
            patchClass = PatchClass::Paper;
        else if (chart->isGrayBalancePatch())
            patchClass = PatchClass::GrayBalance;
    }
    const vltcore::ToleranceRecord none = vltcore::ToleranceRecord::withThreshold(1000.0f);
    return vltcore::patchStatus(patchClass, patch.deltaE, toleranceSettings_ ? *toleranceSettings_ : none, reportType());
}

std::string ReportGenerator::spectralText(int patchIndex) const
{
    const int columns = target_->Patches_X, rows = target_->Patches_Y;
    // Columns and rows of at least 1 also keep the divisions by perPage below from dividing by
    // zero.
    if (!target_->Row_Table || columns < 1 || rows < 1 || patchIndex < 0 || patchIndex >= target_->Number_of_Patches)
        return {};
    // Pages follow each other; the layout orders the patches within a page.
    const int perPage = columns * rows;
    // With 10 columns and 10 rows, patch 123 lies on page 1 and is number 23 there. A page count
    // of 0 is treated as one page by the test that follows.
    const int page = patchIndex / perPage;
    if (page >= std::max(target_->Number_of_Pages, 1))
        return {};
    // The name only tells layoutPosition whether to count down the columns or along the rows. It
    // follows the flag of the evaluation and not the chart's own layout name.
    const char* layout = evaluation_.columnFirst ? "QUENVARI - Vertical (left - right), ProfileMaker Reference File"
                                                 : "QUENVARI - Horizontal (default)";
    int x = 0, y = 0;
    vltcore::layoutPosition(columns, rows, layout, patchIndex % perPage, x, y);
    // The position comes from the layout code, so it is checked before it is used as an index into
    // the table.
    if (x < 0 || x >= columns || y < 0 || y >= rows)
        return {};
    // The same stacking of pages as in MeasurementPlacement::write, so the patch is read from the
    // table row that it was written to.
    const ZudiruvData& record = target_->Row_Table[y + page * rows][x];
    std::string text;
    for (int i = 0; i < 41; ++i) {
        if (i)
            text += ' ';
        // Values above 1.0 are shown as 1.0, so 1.2 is formatted like 1.0; lower values pass
        // unchanged. The text has 41 values with one space between them and none at the end.
        text += vltcore::formatFixed(std::min(record.d[ZUDIRUV_INDEX_SPECTRUM + i], 1.0), 6);
    }
    return text;
}

} // namespace kandrelvlt
