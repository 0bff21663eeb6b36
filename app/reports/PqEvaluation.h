// An image-quality measurement judged against its job: the job's reference, chart reference and
// tolerance set are loaded from the Pictal keys, the stored measurement is read and compared by
// the same fixed rules as an output-control measurement without a checker, and the uniformity of
// the measured test form is rated with the M-Score. No widgets: the PQ report page and the pass
// digit of stored measurement names both use it.
#pragma once

#include "reports/QcEvaluation.h"

#include <QMap>
#include <QString>

class PqEvaluation : public QcEvaluation {
public:
    // Loads the references and the tolerance set named by the job's "PQ..." keys and finds the
    // measurement `name` in the measurements folder. False with `code` set at the first failure
    // (the codes of QcEvaluation); a chart reference that cannot be loaded sets
    // ChartReferenceNotLoaded and the run goes on.
    bool loadPqJobData(Job* job, const QString& measurementName, int* code);
    // The same from the values stored with a measurement (its file header) instead of a job.
    bool loadPqMeasurementAndReference(const QString& chartReferencePath, const QMap<QString, QString>& jobValues,
                                       const QString& measurementName, int* code, GJobsManager* manager);

    // The M-Score of the first page of the loaded measurement; 0 without one.
    int mScore() const;
    // The report's values by name ("Measurement", "Printer", "Media", "Date", "Time",
    // "MeasurementDevice", "TessoraVersion", "ToleranceSet", "MScore", "MScoreMeaning").
    QMap<QString, QString> reportValues();
    // "PQReportTemplate", else "PQReportType" of the job; empty without either.
    QString pqReportTemplate() const;

private:
    bool loadFiles(const QString& referencePath, const QString& chartReferencePath, const QString& tolerancePath,
                   const QString& measurementName, int* code);
    QString jobValue(const char* key) const;
};

