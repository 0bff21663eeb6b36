/*
 * Judges a stored measurement against its job and hands out the results as text for a report. A
 * loader resolves the stored paths, reads the references and tolerances and locates the
 * measurement file; updateStatistics then reads that file, checks it, computes the statistics and
 * sets the verdict. The getters work on this shared state, so they need both steps first. Where a
 * tolerance checker has been created it decides the verdict and the criterion and patch statuses;
 * otherwise the fixed rules do, using the loaded tolerance settings.
 */
#include "reports/QcEvaluation.h"

#include "evaluation/ColourFileFailure.h"
#include "evaluation/MeasurementFaultText.h"
#include "evaluation/TargetUtil.h"
#include "evaluationcore/CriterionStatistic.h"
#include "evaluationcore/MeasurementStatistics.h"
#include "evaluationcore/ReferenceFile.h"
#include "evaluationcore/ToleranceChecker.h"
#include "foundation/ColourTransforms.h"
#include "foundation/Utils.h"
#include "jobs/GJobsManager.h"
#include "jobs/Job.h"
#include "vltcore/CriterionRules.h"
#include "vltcore/NumberText.h"

#include "kandrel/target.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace {

// Comes from the job's own allocator because the target is released through Job::freeTarget;
// memory obtained another way must not be put into that pointer.
ZudiruvTarget* freshTarget()
{
    return Job::allocateTarget();
}

// The reference reader takes UTF-8 paths, so that any file name the user chose is found.
std::string localPath(const QString& path)
{
    return path.toUtf8().toStdString();
}

// A stored path that begins with a sibling folder's name stands for that folder.
QString resolvePrefix(const QString& path, const QString& prefix, const QString& folder)
{
    // The rest of the path keeps its separator: with the folder "/data/References",
    // "References/a.txt" becomes "/data/References/a.txt". Other paths pass unchanged.
    return path.startsWith(prefix) ? folder + path.mid(prefix.size()) : path;
}

// Only 1, 2 and 3 have a word; any other verdict, 0 included, gives empty text.
QString statusWord(int verdict)
{
    switch (verdict) {
    case 1: return QStringLiteral("GREEN");
    case 2: return QStringLiteral("YELLOW");
    case 3: return QStringLiteral("RED");
    default: return {};
    }
}

QString fromStd(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString fieldText(const char* field, std::size_t size)
{
    // Stops at the terminator or at the field's size, whichever comes first, so a completely
    // filled field is not overrun.
    return QString::fromUtf8(field, static_cast<qsizetype>(qstrnlen(field, size)));
}

// A reference row that is no number would make every statistic over it NaN.
bool finiteReference(const ReferenceFile& file)
{
    return std::all_of(file.sets.begin(), file.sets.end(), [](const auto& set) {
        return std::isfinite(set->labL) && std::isfinite(set->labA) && std::isfinite(set->labB);
    });
}

// Why a reference file's reader refused it, naming the file; empty when the reader gave no reason.
QString refusalOf(const ReferenceFile& file, const QString& path)
{
    return colourFileFailure(file.loadFailure, QFileInfo(path).fileName(), file.loadFault);
}

} // namespace

// Codes without a case here, such as Loaded and NoMeasurement, give empty text, which callers can
// tell from a failure message.
QString QcEvaluation::loadCodeText(int code)
{
    const char* text = nullptr;
    switch (code) {
    case NoJob: text = "Job is null"; break;
    case NoReferenceInformation: text = "Job does not have valid reference information"; break;
    case NoToleranceInformation: text = "No tolerance information"; break;
    case ReferenceNotLoaded: text = "Reference file could not be loaded"; break;
    case ChartReferenceNotLoaded: text = "Chart reference file could not be loaded"; break;
    case ChartReferenceSetCount: text = "Chart reference file with incorrect number of sets"; break;
    case ToleranceNotLoaded: text = "Tolerance file could not be loaded"; break;
    default: return {};
    }
    // The English text together with this context is the lookup key, so changing either one here
    // loses the existing translation.
    return QCoreApplication::translate("GStepRptQCReport", text);
}

// Builds on loadCodeText, adds the failed file after a colon if one was recorded, and for files
// that a reader can refuse passes the reader's reason along. A wrong number of chart rows has no
// such reason, so there the named file is the whole message.
QString QcEvaluation::loadFailureText(int code) const
{
    const QString text = loadCodeText(code);
    const QString named = failedFile.isEmpty() ? text : QStringLiteral("%1: %2").arg(text, QDir::toNativeSeparators(failedFile));
    if (code == ToleranceNotLoaded)
        return loadFailureMessage(named, toleranceRefusal);
    if (code == ReferenceNotLoaded || code == ChartReferenceNotLoaded)
        return loadFailureMessage(named, referenceRefusal);
    return named;
}

// The target starts as an empty record, not as null, because updateStatistics reads the
// measurement into the existing object.
QcEvaluation::QcEvaluation()
    : statistics(std::make_unique<MeasurementStatistics>())
    , target(freshTarget(), Job::freeTarget)
{
}

// Defined here because a unique_ptr needs the complete type of what it deletes, and this file
// includes those headers.
QcEvaluation::~QcEvaluation() = default;

QString QcEvaluation::measurementsFolder() const
{
    return jobsManager ? jobsManager->measurementsFolder(true) : Utils::GetJobTypeFolder(referencesKind()) + QStringLiteral("/Measurements");
}

QString QcEvaluation::tolerancesFolder() const
{
    return jobsManager ? jobsManager->tolerancesFolder(true) : Utils::GetJobTypeFolder(referencesKind()) + QStringLiteral("/Tolerances");
}

QString QcEvaluation::vltReferencesFolder() const
{
    return jobsManager ? jobsManager->vltReferencesFolder(true) : Utils::GetVltReferencesFolder();
}

// The manager's kind wins over the job's; with neither, the VLT kind is used. The fallback folders
// above and the chart reference folder depend on this choice.
int QcEvaluation::referencesKind() const
{
    if (jobsManager)
        return jobsManager->kind;
    return job ? job->kind : Utils::VltKind;
}

// Both loaders call this before reading, so that rows, limits and refusal reasons of an earlier
// load cannot mix with the new ones. Pointers to the former objects are invalid afterwards.
void QcEvaluation::replaceReferencesAndTolerances()
{
    reference = std::make_unique<ReferenceFile>();
    chartReference = std::make_unique<ReferenceFile>();
    // A threshold the file does not name must not fail anything.
    toleranceSettings = std::make_unique<ToleranceSettings>(1000.0f);
    toleranceRefusal.clear();
    referenceRefusal.clear();
}

bool QcEvaluation::locateMeasurement(const QString& measurementName, int* code)
{
    const QString folder = measurementsFolder();
    // Drops any folder and the last extension from the given name and looks for the binary file:
    // "Proof.cie" becomes "Proof.bin" in the measurements folder. The path is kept even when no
    // such file exists, and the getters test for the file themselves.
    measurementPath = folder + '/' + QFileInfo(folder + '/' + measurementName).completeBaseName() + QStringLiteral(".bin");
    const bool exists = QFileInfo(measurementPath).isFile();
    *code = exists ? Loaded : NoMeasurement;
    return exists;
}

// The strict loader: it returns at the first failure, with the code and, for a file, its path and
// the reader's reason kept for loadFailureText. The reference and the chart reference must both
// have as many rows as the job's target has patches. The new job stays set after a failure.
bool QcEvaluation::loadJobData(Job* newJob, const QString& measurementName, int* code, QString* condition)
{
    int ignored = 0;
    if (!code)
        code = &ignored;
    job = newJob;
    failedFile.clear();
    // Without a condition argument the text from an earlier call is kept.
    if (condition)
        measurementConditionText = *condition;
    if (!job) {
        *code = NoJob;
        return false;
    }
    QString value;
    job->getValue(QStringLiteral("ReferenceType"), value);
    // A missing or non-numeric value converts to 0, which the range test refuses.
    referenceType = value.trimmed().toInt();
    if (referenceType < 1 || referenceType > 3) {
        *code = NoReferenceInformation;
        return false;
    }
    QString referencePath, tolerancePath;
    job->getValue(QStringLiteral("VLTReferenceFile"), referencePath);
    job->getValue(QStringLiteral("VLTSettingsFile"), tolerancePath);
    QString chartPath;
    if (job->target)
        chartPath = fieldText(job->target->Reference_File_Name, sizeof job->target->Reference_File_Name);
    if (tolerancePath.isEmpty()) {
        *code = NoToleranceInformation;
        return false;
    }
    tolerancePath = resolvePrefix(tolerancePath, QStringLiteral("Tolerances"), tolerancesFolder());

    replaceReferencesAndTolerances();
    // A job without a target counts as 0 patches, so a reference with rows does not match it and
    // is refused.
    const int patches = job->target ? job->target->Number_of_Patches : 0;
    referencePath = resolvePrefix(referencePath, QStringLiteral("VLTReferences"), vltReferencesFolder());
    // The order matters: the rows are counted and tested only after the file was read. A wrong
    // count or a value that is not finite ends in the same code as an unreadable file.
    if (!reference->load(localPath(referencePath)) || static_cast<int>(reference->sets.size()) != patches
        || !finiteReference(*reference)) {
        *code = ReferenceNotLoaded;
        failedFile = referencePath;
        referenceRefusal = refusalOf(*reference, referencePath);
        return false;
    }
    chartPath = resolvePrefix(chartPath, QStringLiteral("References"), Utils::GetReferencesFolder(referencesKind()));
    if (!chartReference->load(localPath(chartPath))) {
        *code = ChartReferenceNotLoaded;
        failedFile = chartPath;
        referenceRefusal = refusalOf(*chartReference, chartPath);
        return false;
    }
    if (static_cast<int>(chartReference->sets.size()) != patches) {
        *code = ChartReferenceSetCount;
        failedFile = chartPath;
        return false;
    }
    if (!toleranceSettings->load(tolerancePath, &toleranceRefusal)) {
        *code = ToleranceNotLoaded;
        failedFile = tolerancePath;
        return false;
    }
    return locateMeasurement(measurementName, code);
}

// Works from values stored with a measurement and leaves the job member alone. It is more lenient
// than loadJobData: the reference's rows are not counted here, and neither a missing chart
// reference nor a missing tolerance file ends the load.
bool QcEvaluation::loadMeasurementAndReference(const QString& chartReferencePath, const QMap<QString, QString>& jobValues,
                                               const QString& measurementName, int* code, GJobsManager* manager)
{
    int ignored = 0;
    if (!code)
        code = &ignored;
    jobsManager = manager;
    const QString targetText = jobValues.value(QStringLiteral("ZudiruvTarget"));
    const QString conditionKey = QStringLiteral("Measurement_Condition=");
    // Takes the two characters after the key, so "Measurement_Condition=M1" gives "M1". Without
    // the key the former text stays.
    if (const qsizetype at = targetText.indexOf(conditionKey); at >= 0)
        measurementConditionText = targetText.mid(at + conditionKey.size(), 2);
    referenceType = jobValues.value(QStringLiteral("ReferenceType")).trimmed().toInt();
    if (referenceType < 1 || referenceType > 3) {
        *code = NoReferenceInformation;
        return false;
    }
    QString tolerancePath = jobValues.value(QStringLiteral("VLTSettingsFile"));
    if (tolerancePath.isEmpty()) {
        *code = NoToleranceInformation;
        return false;
    }
    tolerancePath = resolvePrefix(tolerancePath, QStringLiteral("Tolerances"), tolerancesFolder());
    const QString referencePath =
        resolvePrefix(jobValues.value(QStringLiteral("VLTReferenceFile")), QStringLiteral("VLTReferences"), vltReferencesFolder());
    // This also clears the tolerance refusal, so the test after the tolerance load below sees only
    // the reason given by that load.
    replaceReferencesAndTolerances();
    if (!reference->load(localPath(referencePath))) {
        *code = ReferenceNotLoaded;
        return false;
    }
    const QString chartPath =
        resolvePrefix(chartReferencePath, QStringLiteral("References"), Utils::GetReferencesFolder(referencesKind()));
    // Without its chart reference the measurement is still judged; the patch classes are then unknown.
    if (!chartReference->load(localPath(chartPath)))
        *code = ChartReferenceNotLoaded;
    if (!toleranceSettings->load(tolerancePath, &toleranceRefusal)) {
        // A set refused for a value that is no number judges nothing; a missing one leaves the
        // limits that fail nothing.
        if (!toleranceRefusal.isEmpty()) {
            *code = ToleranceNotLoaded;
            failedFile = tolerancePath;
            return false;
        }
        toleranceSettings = std::make_unique<ToleranceSettings>(1000.0f);
    }
    return locateMeasurement(measurementName, code);
}

QString QcEvaluation::reportType() const
{
    QString type;
    if (job)
        job->getEitherValue(QStringLiteral("VLTReportTemplate"), QStringLiteral("VLTReportType"), type);
    return type;
}

// Only a stored media type of exactly "1", apart from surrounding blanks, switches this off; no
// job, no value or any other value counts as media-relative. The result selects how statisticOf
// reads its criteria.
bool QcEvaluation::isMediaRelative() const
{
    QString mediaType;
    return !job || !job->getValue(QStringLiteral("VLTMediaType"), mediaType) || mediaType.trimmed() != QLatin1String("1");
}

// Hands over the settings object that is current at the call, so it belongs after a load, which
// replaces that object. Without settings the present checker is left as it is.
void QcEvaluation::createToleranceChecker(const QString& type)
{
    if (!toleranceSettings)
        return;
    checker = ::createToleranceChecker(type.toStdString(), *statistics, *toleranceSettings);
}

// Runs in a fixed order: read the file, test it for faults, compute the statistics, map patches to
// list positions, then judge. A false return means there is nothing to judge; measurementProblem
// says why, except that it stays empty when the file does not exist.
bool QcEvaluation::updateStatistics(const QString& path)
{
    measurementPath = path;
    measurementProblem.clear();
    if (!TargetUtil::loadMeasurement(path, target.get(), false)) {
        // A failed read may have filled part of the record, so a new empty one replaces it and the
        // getters find no patches of a half-read file.
        target.reset(freshTarget());
        if (QFileInfo(path).isFile())
            measurementProblem = QCoreApplication::translate("GStepRptQCReport", "The measurement %1 could not be read.")
                                     .arg(QDir::toNativeSeparators(path));
        return false;
    }
    // The job's chart; a job without one is judged by its reference's rows.
    int chartPatches = target->Number_of_Patches;
    if (job && job->target && job->target->Number_of_Patches > 0)
        chartPatches = job->target->Number_of_Patches;
    else if (reference && !reference->sets.empty())
        chartPatches = static_cast<int>(reference->sets.size());
    if (const MeasurementFault fault = findMeasurementFault(*target, target->Number_of_Patches, chartPatches)) {
        measurementProblem = measurementFaultText(fault, path);
        verdict = 0;
        return false;
    }
    statisticsPosition.clear();
    // Without a reference there is nothing to compare with: the measurement counts as loaded, but
    // no statistics are computed and no verdict is set.
    if (!reference)
        return true;
    // The row length comes from the measurement and has to be in place before compute and rowOf
    // look up rows in these files.
    reference->rowLength = target->Patches_X;
    if (chartReference)
        chartReference->rowLength = target->Patches_X;
    statistics->formula = toleranceSettings ? toleranceSettings->colorDistanceFormula : vltcore::DeltaE2000;
    statistics->compute(reference.get(), target.get(), chartReference.get());
    // The statistics list only the patches that have a reference row and a measured record.
    int position = 0;
    // If patch 2 of patches 0 to 4 has no reference row, patch 1 keeps position 1 but patch 3 gets
    // position 2 and patch 4 position 3. The condition must skip exactly the patches that compute
    // skips, or the getters would show another patch's values.
    for (int patch = 0; patch < target->Number_of_Patches; ++patch)
        if (rowOf(reference.get(), patch) && measuredPatch(*target, patch, statistics->verticalLayout))
            statisticsPosition.insert(patch, position++);
    verdict = 1;
    evaluateResult(reportType());
    return true;
}

double QcEvaluation::statisticOf(int id) const
{
    return criterionStatistic(*statistics, id, isMediaRelative());
}

// A checker decides alone. Without one the fixed rules judge the statistics, with the paper
// differences passed separately, and without tolerance settings the verdict stays at passed.
void QcEvaluation::evaluateResult(const QString& type)
{
    verdict = vltcore::Passed;
    if (checker) {
        verdict = checker->checkOverall();
        return;
    }
    if (!toleranceSettings)
        return;
    const double paper[3] = {statistics->paperDeltaL, statistics->paperDeltaA, statistics->paperDeltaB};
    verdict = vltcore::fixedRulesVerdict([this](int id) { return statisticOf(id); }, paper, *toleranceSettings,
                                         type.toStdString());
}

int QcEvaluation::patchCount() const
{
    return target ? std::max(0, target->Number_of_Patches) : 0;
}

// Counts backwards from ".bin", so the length of the name in front does not matter. The stamp is
// the last 16 characters: year at 16, month at 12, day at 10, hour at 8, minute at 6; the final
// four are not read. For "Proof", 16 characters and ".bin", end is 21 and the year starts at index
// 5. A shorter name gives empty text.
QString QcEvaluation::measurementStamp(int from, int length) const
{
    const QString name = QFileInfo(measurementPath).fileName();
    const qsizetype end = name.lastIndexOf(QLatin1String(".bin"));
    return end >= 16 ? name.mid(end - from, length) : QString();
}

QString QcEvaluation::getMeasurementDate(bool& ok)
{
    // The flag only tells whether the file exists; a name without a stamp gives empty text with
    // the flag still true.
    ok = QFileInfo(measurementPath).isFile();
    if (!ok || measurementStamp(16, 8).size() != 8)
        return {};
    return measurementStamp(16, 4) + '-' + measurementStamp(12, 2) + '-' + measurementStamp(10, 2);
}

QString QcEvaluation::getMeasurementTime(bool& ok)
{
    ok = QFileInfo(measurementPath).isFile();
    if (!ok || measurementStamp(16, 8).size() != 8)
        return {};
    return measurementStamp(8, 2) + '.' + measurementStamp(6, 2);
}

QString QcEvaluation::getMeasurementName(bool& ok)
{
    // The flag is true even without a file; only the empty name shows that case.
    ok = true;
    const QFileInfo file(measurementPath);
    return file.isFile() ? file.completeBaseName() : QString();
}

// Reads the instrument from the text file that lies beside the measurement under the same base
// name. An empty result does not by itself mean failure: a file without an instrument line gives
// empty text with the flag true.
QString QcEvaluation::getMeasurementDevice(bool& ok)
{
    const QFileInfo measurement(measurementPath);
    // The export writes ".cie"; file systems that tell case apart have only that name.
    const QString stem = measurement.absolutePath() + '/' + measurement.completeBaseName();
    QFile cie(stem + QStringLiteral(".CIE"));
    if (!cie.exists())
        cie.setFileName(stem + QStringLiteral(".cie"));
    if (!cie.exists()) {
        // A job run from the command line may come without its instrument file.
        ok = jobsManager && jobsManager->commandLineRun;
        return {};
    }
    ok = cie.open(QIODevice::ReadOnly | QIODevice::Text);
    if (!ok)
        return {};
    QTextStream in(&cie);
    QString line;
    // The prefix also matches "BEGIN_DATA_FORMAT", so the search ends at whichever of the two
    // comes first; the instrument line must stand above it. The first such line decides, even if
    // its text turns out empty.
    while (in.readLineInto(&line) && !line.startsWith(QLatin1String("BEGIN_DATA"))) {
        if (!line.startsWith(QLatin1String("INSTRUMENTATION")))
            continue;
        const qsizetype first = line.indexOf('"');
        const qsizetype last = line.lastIndexOf('"');
        QString text = first >= 0 && last > first ? line.mid(first + 1, last - first - 1) : QString();
        // Cuts at "MN" first and at the last remaining comma second. "Spectro 5, SN 12, MN 7"
        // becomes "Spectro 5, SN 12, " and then "Spectro 5, SN 12"; in the other order a comma
        // after "MN" would be taken instead.
        if (const qsizetype mark = text.indexOf(QLatin1String("MN")); mark >= 0)
            text.truncate(mark);
        if (const qsizetype comma = text.lastIndexOf(','); comma >= 0)
            text.truncate(comma);
        return text;
    }
    return {};
}

QString QcEvaluation::getErrorValue(int id)
{
    return fromStd(vltcore::criterionValueText(statisticOf(id), reportType().toStdString()));
}

// One method serves both the limit and the status column, so the two come from the same judgement
// of the same statistic. A checker answers first; without checker and settings both are empty.
QString QcEvaluation::getToleranceValue(ToleranceText which, int id)
{
    const bool status = which == ToleranceText::Status;
    if (checker)
        return status ? statusWord(checker->checkCriterion(id)) : fromStd(checker->toleranceText(id));
    if (!toleranceSettings)
        return {};
    // These ids have no fixed rule to show: the status stays blank and the limit is a plain zero,
    // with its leading blank part of the returned text.
    if (id < 0 || id == 11 || id > vltcore::LastFixedCriterion)
        return status ? QString() : QStringLiteral(" 0.00");
    const double value = statisticOf(id);
    const double paper[3] = {statistics->paperDeltaL, statistics->paperDeltaA, statistics->paperDeltaB};
    const vltcore::CriterionJudgement judgement =
        vltcore::shownCriterion(id, value, *toleranceSettings, paper, reportType().toStdString());
    return fromStd(status ? judgement.status : judgement.limit);
}

// Finds the row of a file that belongs to a measured patch, by plain index for a vertical layout
// and otherwise by the position in the target's layout. Null, for a missing file or target or an
// unmatched patch, is a normal result that callers must test.
const ReferenceFileSet* QcEvaluation::rowOf(const ReferenceFile* file, int patch) const
{
    if (!file || !target)
        return nullptr;
    const std::string layout = fieldText(target->File_Format, sizeof target->File_Format).toStdString();
    return statistics->verticalLayout ? file->setAtIndex(patch, layout) : file->setAtLayoutPosition(patch, layout);
}

QString QcEvaluation::patchStatus(int patch, double deltaE) const
{
    const ReferenceFileSet* chartRow = rowOf(chartReference.get(), patch);
    if (checker)
        return statusWord(checker->checkPatch(patch, chartRow));
    // Gray stands for a patch that was not judged, as there are neither a checker nor limits.
    if (!toleranceSettings)
        return QStringLiteral("GRAY");
    using vltcore::PatchClass;
    PatchClass patchClass = PatchClass::Other;
    // The first match wins, so a patch with 0 in all four inks is paper before gray balance is
    // asked. Without CMYK values or a chart row the class stays Other and the patch is still
    // judged.
    if (chartReference && chartReference->hasCmyk && chartRow) {
        if (chartRow->isPrimaryOrSecondary())
            patchClass = PatchClass::Primary;
        else if (chartRow->cyan == 0 && chartRow->magenta == 0 && chartRow->yellow == 0 && chartRow->black == 0)
            patchClass = PatchClass::Paper;
        else if (chartRow->isGrayBalancePatch())
            patchClass = PatchClass::GrayBalance;
    }
    return fromStd(vltcore::patchStatus(patchClass, deltaE, *toleranceSettings, reportType().toStdString()));
}

// Returns one cell of the patch table as text: 0 the name, 1 the reference colour as RGB, 2 to 4
// the reference Lab, 5 to 7 the measured Lab, 8 the colour difference and 9 its status. A cell
// without a value is empty, as is any other patch or column number.
QString QcEvaluation::getPatchValue(int patch, int column)
{
    if (!target || patch < 0 || patch >= target->Number_of_Patches)
        return {};
    const auto number = [](double value) { return QString::number(value, 'f', 2); };
    // The statistics lists are indexed by position, not by patch number; -1 marks a patch that was
    // left out of them and makes its Lab cells empty.
    const int position = statisticsPosition.value(patch, -1);
    const auto lab = [&](const MeasurementStatistics::Labs& labs, int component) {
        return position >= 0 && position < static_cast<int>(labs.size())
                   ? number(labs[static_cast<std::size_t>(position)][static_cast<std::size_t>(component)])
                   : QString();
    };
    switch (column) {
    case 0: {
        const ReferenceFileSet* row = rowOf(chartReference.get(), patch);
        if (!row)
            return {};
        return row->sampleName.empty() ? QString::number(row->sampleId) : QString::fromLatin1(row->sampleName.c_str());
    }
    case 1: {
        const ReferenceFileSet* row = rowOf(reference.get(), patch);
        // Has to run before the transform is tested and used, since the transform is created on
        // demand.
        ColourTransforms::ensureColorTransforms();
        if (!row || !ColourTransforms::labToRgbTransform)
            return {};
        const double labValue[3] = {row->labL, row->labA, row->labB};
        unsigned char rgb[3] = {0, 0, 0};
        // Converts one pixel, three doubles in and three bytes out; the buffers must keep the
        // formats the transform was created with.
        cmsDoTransform(ColourTransforms::labToRgbTransform, labValue, rgb, 1);
        return QStringLiteral("%1, %2, %3").arg(rgb[0]).arg(rgb[1]).arg(rgb[2]);
    }
    case 2: case 3: case 4:
        return lab(statistics->referenceLab, column - 2);
    case 5: case 6: case 7:
        return lab(statistics->measuredLab, column - 5);
    case 8: case 9: {
        double deltaE = 0.0;
        // The evaluated differences are keyed by patch number and take precedence; the general
        // list is only the fallback and needs the position.
        if (const auto found = statistics->evaluatedDeltaEByPatch.find(patch); found != statistics->evaluatedDeltaEByPatch.end())
            deltaE = found->second;
        else if (position >= 0 && position < static_cast<int>(statistics->allDeltaE.size()))
            deltaE = statistics->allDeltaE[static_cast<std::size_t>(position)];
        else
            return {};
        // The status is judged from the unrounded difference: 2.004 is shown as 2.00 but judged as
        // 2.004.
        return column == 8 ? number(deltaE) : patchStatus(patch, deltaE);
    }
    default:
        return {};
    }
}
