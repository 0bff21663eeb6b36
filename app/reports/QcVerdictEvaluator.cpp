/*
 * Judges the wizard's last stored measurement and returns the verdict. The shared helper finds the
 * jobs manager and reads the chart reference from the measurement's header, then a judge for the
 * job kind loads, computes and reads the verdict. A failure at any of these steps gives 0.
 */
#include "reports/QcVerdictEvaluator.h"

#include "foundation/Utils.h"
#include "jobs/GJobsManager.h"
#include "reports/GStepRptPQReport.h"
#include "reports/QcEvaluation.h"
#include "wizard/GBaseWizard.h"

#include <functional>

namespace {

// What judges a stored measurement once its header named the chart reference: the verdict, 0 when
// the measurement or its reference cannot be loaded.
using StoredJudge = std::function<int(GJobsManager& manager, const QString& name, const QString& chartReference)>;

int evaluateLastMeasurement(GBaseWizard* wizard, const StoredJudge& judge)
{
    GJobsManager* manager = wizard ? wizard->getJobsManager() : nullptr;
    if (!manager)
        return 0;
    const QString name = QStringLiteral("lastMeasurement");
    QString chartReference;
    if (!manager->readMeasurementHeader(name, nullptr, &chartReference, nullptr, nullptr, nullptr))
        return 0;
    return judge(*manager, name, chartReference);
}

} // namespace

int evaluateStoredQcMeasurement(GBaseWizard* wizard, const QMap<QString, QString>& header)
{
    // Runs only after the helper has found a manager, so wizard is not null inside.
    return evaluateLastMeasurement(wizard, [&](GJobsManager& manager, const QString& name, const QString& chartReference) {
        QcEvaluation evaluation;
        // The job gives the media mode; the report type is the one stored with the measurement.
        evaluation.job = wizard->job;
        int code = 0;
        if (!evaluation.loadMeasurementAndReference(chartReference, header, name, &code, &manager))
            return 0;
        // The second key counts only when the first is absent; a first key present but empty leads
        // on to the job's own type.
        QString reportType = header.value(QStringLiteral("VLTReportTemplate"), header.value(QStringLiteral("VLTReportType")));
        if (reportType.isEmpty())
            reportType = evaluation.reportType();
        // The checker comes first because updateStatistics already gives a verdict.
        evaluation.createToleranceChecker(reportType);
        // A new evaluation's verdict starts at 1, so going on after a failure could report a pass.
        if (!evaluation.updateStatistics(evaluation.measurementPath))
            return 0;
        evaluation.evaluateResult(reportType);
        return evaluation.verdict;
    });
}

int evaluateStoredPqMeasurement(GBaseWizard* wizard, const QMap<QString, QString>& header)
{
    return evaluateLastMeasurement(wizard, [&](GJobsManager& manager, const QString& name, const QString& chartReference) {
        GStepRptPQReport step(true, wizard);
        int code = 0;
        if (!step.loadPqMeasurementAndReference(chartReference, header, name, &code, &manager))
            return 0;
        // The verdict is read only once evaluateMeasurement has succeeded.
        return step.evaluateMeasurement() ? step.verdict : 0;
    });
}

void installReportVerdictEvaluator()
{
    GBaseWizard::setVerdictEvaluator([](int jobKind, GBaseWizard* wizard, const QMap<QString, QString>& header) {
        switch (jobKind) {
        case Utils::VltKind: return evaluateStoredQcMeasurement(wizard, header);
        case Utils::PictalKind: return evaluateStoredPqMeasurement(wizard, header);
        default: return 0;
        }
    });
}
