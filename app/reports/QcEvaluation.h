// An output-control measurement judged against its job: the job's reference, chart reference and
// tolerance set are loaded, the stored measurement is read and compared, and the verdict is given by
// the report type's checker or by the fixed rules. It also answers the QC report template parser.
// No widgets: the QC report page, the headless report and the pass digit of stored measurement
// names all use it.
#pragma once

#include "reports/QcReportSource.h"
#include "reports/ToleranceSettings.h"
#include "vltcore/JobDataCode.h"

#include <QMap>
#include <QString>

#include <memory>

class GJobsManager;
class Job;
class MeasurementStatistics;
class ReferenceFile;
class ReferenceFileSet;
class ToleranceChecker;
struct ZudiruvTarget;

class QcEvaluation : public QcReportSource {
public:
    // Results of loadJobData and loadMeasurementAndReference.
    using enum vltcore::JobDataCode;
    // The message of a code; empty for Loaded and NoMeasurement, which are usable.
    static QString loadCodeText(int code);
    // The message of a failed load: the code's message, the file it concerns and, for a refused
    // tolerance set, the reason.
    QString loadFailureText(int code) const;

    QcEvaluation();
    ~QcEvaluation() override;
    QcEvaluation(const QcEvaluation&) = delete;
    QcEvaluation& operator=(const QcEvaluation&) = delete;

    // Loads the references and the tolerance set of `job` and finds its measurement `name` (with or
    // without ".bin") in the jobs manager's measurements folder. False, with `code` set, at the
    // first failure; NoMeasurement (4) when everything but the measurement file is there.
    bool loadJobData(Job* job, const QString& measurementName, int* code, QString* condition);
    // The same for a stored measurement whose job values come from its file header; the chart
    // reference is optional here and no row counts are compared.
    bool loadMeasurementAndReference(const QString& chartReferencePath, const QMap<QString, QString>& jobValues,
                                     const QString& measurementName, int* code, GJobsManager* manager);

    // The report type's checker, or none for the types the fixed rules judge.
    void createToleranceChecker(const QString& reportType);
    // Reads `path` into the target record and, with a reference, computes the statistics and the
    // verdict. False (statistics as they were) when the file cannot be read, or when it is not one
    // finite reading for each patch of the job's chart; then there is no verdict, and
    // measurementProblem says why unless the file is missing.
    bool updateStatistics(const QString& path);
    void evaluateResult(const QString& reportType);

    // "VLTReportTemplate", else "VLTReportType" of the job; empty without a job.
    QString reportType() const;
    bool isMediaRelative() const;
    // The folders of the jobs manager in use, or the VLT folders without one.
    QString measurementsFolder() const;

    // The parser's questions.
    const Job* currentJob() const override { return job; }
    const ToleranceSettings* currentToleranceSettings() const override { return toleranceSettings.get(); }
    int overallVerdict() const override { return verdict; }
    int patchCount() const override;
    QString measurementCondition() const override { return measurementConditionText; }
    QString getMeasurementDate(bool& ok) override;
    QString getMeasurementTime(bool& ok) override;
    QString getMeasurementDevice(bool& ok) override;
    QString getMeasurementName(bool& ok) override;
    QString getErrorValue(int id) override;
    QString getToleranceValue(ToleranceText which, int id) override;
    QString getPatchValue(int patch, int column) override;

    Job* job = nullptr;
    // Where the measurement, the tolerance sets and the references lie; may be null.
    GJobsManager* jobsManager = nullptr;
    std::unique_ptr<ToleranceSettings> toleranceSettings;
    std::unique_ptr<ReferenceFile> reference;
    std::unique_ptr<ReferenceFile> chartReference;
    std::unique_ptr<MeasurementStatistics> statistics;
    std::unique_ptr<ToleranceChecker> checker;
    // The measurement; its rows are owned and freed here.
    std::unique_ptr<ZudiruvTarget, void (*)(ZudiruvTarget*)> target;
    QString measurementPath;
    // Why the last updateStatistics judged nothing; empty after a judgement or for a missing file.
    QString measurementProblem;
    // The file the last failed loadJobData could not use.
    QString failedFile;
    int verdict = 1;
    QString measurementConditionText;
    int referenceType = 0;
    // Why the last load refused the tolerance set ("... averageTotalError: "abc" is not a number.").
    QString toleranceRefusal;
    // Why the last loadJobData could not read the reference or chart reference it names in failedFile
    // ("ref.txt, row 1: CMYK_C "x" is no number."); empty when its reader gave no reason.
    QString referenceRefusal;

protected:
    void replaceReferencesAndTolerances();
    bool locateMeasurement(const QString& measurementName, int* code);
    QString tolerancesFolder() const;
    QString vltReferencesFolder() const;
    int referencesKind() const;

private:
    double statisticOf(int id) const;
    // The reference and chart reference rows of a patch, looked up as the statistics did.
    const ReferenceFileSet* rowOf(const ReferenceFile* file, int patch) const;
    QString patchStatus(int patch, double deltaE) const;
    QString measurementStamp(int from, int length) const;
    // Per patch index: its position in the statistics' value lists (patches with both rows only).
    QMap<int, int> statisticsPosition;
};
