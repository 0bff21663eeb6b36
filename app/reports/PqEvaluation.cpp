/*
 * Judges an image-quality measurement by feeding the inherited evaluation from the "PQ" job
 * values. Both loaders check the reference type and then share loadFiles, which reads the
 * reference, the chart reference and the tolerance set and leaves the path of the measurement file
 * in the base class. The measured patches themselves come into the target through the base's
 * updateStatistics, so that has to run on the path before mScore and reportValues have a score to
 * give.
 */
#include "reports/PqEvaluation.h"

#include "evaluationcore/ReferenceFile.h"
#include "evaluationcore/UniformityMeans.h"
#include "foundation/Utils.h"
#include "foundation/VersionTexts.h"
#include "jobs/GJobsManager.h"
#include "jobs/Job.h"

#include "kandrel/target.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// A stored path that begins with a sibling folder's name stands for that folder.
QString resolvePrefix(const QString& path, const QString& prefix, const QString& folder)
{
    // The separator stays in the kept part, so the folder must come without a trailing slash: with
    // the folder "/data/Tolerances", "Tolerances/a.xml" becomes "/data/Tolerances/a.xml". A path
    // without the prefix is returned unchanged.
    return path.startsWith(prefix) ? folder + path.mid(prefix.size()) : path;
}

// The length is bounded by the field's size, so a field filled to its last byte without a
// terminator is not read past its end.
QString fieldText(const char* field, std::size_t size)
{
    return QString::fromUtf8(field, static_cast<qsizetype>(qstrnlen(field, size)));
}

} // namespace

QString PqEvaluation::jobValue(const char* key) const
{
    QString value;
    if (job)
        job->getValue(QString::fromLatin1(key), value);
    return value;
}

QString PqEvaluation::pqReportTemplate() const
{
    QString value;
    if (job)
        job->getEitherValue(QStringLiteral("PQReportTemplate"), QStringLiteral("PQReportType"), value);
    return value;
}

bool PqEvaluation::loadPqJobData(Job* newJob, const QString& measurementName, int* code)
{
    int ignored = 0;
    if (!code)
        code = &ignored;
    job = newJob;
    if (!job) {
        *code = NoJob;
        return false;
    }
    // Text that is no number, or a missing value, converts to 0 and is refused by the range test
    // below.
    referenceType = jobValue("PQReferenceType").trimmed().toInt();
    if (referenceType < 1 || referenceType > 3) {
        *code = NoReferenceInformation;
        return false;
    }
    const QString chartPath = job->target ? fieldText(job->target->Reference_File_Name, sizeof job->target->Reference_File_Name)
                                          : QString();
    return loadFiles(jobValue("PQReferenceFile"), chartPath, jobValue("PQSettingsFile"), measurementName, code);
}

bool PqEvaluation::loadPqMeasurementAndReference(const QString& chartReferencePath, const QMap<QString, QString>& jobValues,
                                                 const QString& measurementName, int* code, GJobsManager* manager)
{
    int ignored = 0;
    if (!code)
        code = &ignored;
    // Set before loadFiles, because the folders that replace the path prefixes are taken from the
    // manager when there is one.
    jobsManager = manager;
    referenceType = jobValues.value(QStringLiteral("PQReferenceType")).trimmed().toInt();
    if (referenceType < 1 || referenceType > 3) {
        *code = NoReferenceInformation;
        return false;
    }
    return loadFiles(jobValues.value(QStringLiteral("PQReferenceFile")), chartReferencePath,
                     jobValues.value(QStringLiteral("PQSettingsFile")), measurementName, code);
}

bool PqEvaluation::loadFiles(const QString& referencePath, const QString& chartReferencePath, const QString& tolerancePath,
                             const QString& measurementName, int* code)
{
    // Tested before anything is replaced, so a call without a tolerance path leaves the references
    // and limits of an earlier load in place.
    if (tolerancePath.isEmpty()) {
        *code = NoToleranceInformation;
        return false;
    }
    replaceReferencesAndTolerances();
    // Reference paths are UTF-8 throughout, so that any file name the user chose is found.
    const QString referenceFile = resolvePrefix(referencePath, QStringLiteral("VLTReferences"), vltReferencesFolder());
    if (!reference->load(referenceFile.toUtf8().toStdString())) {
        *code = ReferenceNotLoaded;
        return false;
    }
    // Without its chart reference the measurement is still judged and scored.
    const QString chart = resolvePrefix(chartReferencePath, QStringLiteral("References"), Utils::GetReferencesFolder(referencesKind()));
    if (!chartReference->load(chart.toUtf8().toStdString()))
        *code = ChartReferenceNotLoaded;
    const QString tolerances = resolvePrefix(tolerancePath, QStringLiteral("Tolerances"), tolerancesFolder());
    // A set that cannot be loaded does not end the run: fresh settings with limits of 1000 take
    // its place, so that a missing file fails nothing.
    if (!toleranceSettings->load(tolerances))
        toleranceSettings = std::make_unique<ToleranceSettings>(1000.0f);
    return locateMeasurement(measurementName, code);
}

int PqEvaluation::mScore() const
{
    // A measurement that could not be loaded leaves a cleared record: no patches, score 0.
    if (!target || !target->Row_Table)
        return 0;
    const ZudiruvTarget& t = *target;
    // Hands the grid to the scoring as a callback by row and column. A row without patches reads
    // as Lab 0, 0, 0 instead of being followed through a null pointer.
    return pqMScore(std::max(0, t.Patches_Y), std::max(0, t.Patches_X), [&t](int row, int column) {
        const ZudiruvData* patches = t.Row_Table[row];
        if (!patches)
            return LabValue{0, 0, 0};
        const ZudiruvData& patch = patches[column];
        return LabValue{patch.Lab_L, patch.Lab_a, patch.Lab_b};
    });
}

QMap<QString, QString> PqEvaluation::reportValues()
{
    QMap<QString, QString> values;
    bool ok = false;
    values.insert(QStringLiteral("Measurement"), getMeasurementName(ok));
    values.insert(QStringLiteral("Printer"), jobValue("PQPrinter"));
    values.insert(QStringLiteral("Media"), jobValue("PQMedia"));
    values.insert(QStringLiteral("Date"), getMeasurementDate(ok));
    values.insert(QStringLiteral("Time"), getMeasurementTime(ok));
    const QString device = getMeasurementDevice(ok);
    values.insert(QStringLiteral("MeasurementDevice"), ok ? device : QString());
    values.insert(QStringLiteral("TessoraVersion"), programVersion());
    QString toleranceSet = jobValue("PQSettingsFile");
    // The sizeof counts the terminating zero, 11 for these 10 letters, so the separator goes too:
    // "Tolerances/a.xml" is reported as "a.xml".
    if (toleranceSet.startsWith(QLatin1String("Tolerances")))
        toleranceSet.remove(0, qsizetype(sizeof "Tolerances"));
    values.insert(QStringLiteral("ToleranceSet"), toleranceSet);
    const int score = mScore();
    values.insert(QStringLiteral("MScore"), QString::number(score));
    values.insert(QStringLiteral("MScoreMeaning"), QString::fromLatin1(pqMScoreRating(score)));
    return values;
}
