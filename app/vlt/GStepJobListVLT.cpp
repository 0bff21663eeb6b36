/*
 * Offers the stored VLT measurements for reporting and turns a selected one into a QC report. A
 * report request passes through createQCReport, which rebuilds a temporary job from the stored
 * measurement and hands it to a replaceable runner. That runner is shared by the whole process and
 * defaults to the headless report step.
 */
#include "vlt/GStepJobListVLT.h"

#include "reports/GStepRptQCReport.h"
#include "wizard/GBaseWizard.h"

#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "jobs/GJobsMeasurementsManager.h"
#include "jobs/Job.h"

#include "kandrel/target.h"

#include <QDir>

#include <memory>

namespace {

void runHeadlessReport(GBaseWizard* wizard, Job* job, const QString& measurementFile, const QString& condition)
{
    // Released after its run: its destructor waits for a fill that is still going.
    auto step = std::make_unique<GStepRptQCReport>(true, wizard);
    step->reportStoredMeasurement(job, measurementFile, condition);
}

GStepJobListVLT::ReportRunner& reportRunner()
{
    static GStepJobListVLT::ReportRunner runner = runHeadlessReport;
    return runner;
}

} // namespace

void GStepJobListVLT::setReportRunner(ReportRunner runner)
{
    // An empty function brings the default back, because calling an empty std::function would
    // throw in createQCReport.
    reportRunner() = runner ? std::move(runner) : ReportRunner(runHeadlessReport);
}

GStepJobListVLT::GStepJobListVLT(GBaseWizard* wizard)
    : GStepJobListPrinters(wizard, QStringLiteral("VLTPrinter"), QStringLiteral("VLTMedia"))
{
    installFilter(new GVLTJobsContainerFilter(this));
}

void GStepJobListVLT::prepareNewJob(Job& job)
{
    if (job.target)
        Zudiruv_UpdateTargetData(job.target);
}

bool GStepJobListVLT::makeReport(const QString& folder, const QString& name)
{
    createQCReport(folder, name);
    return true;
}

void GStepJobListVLT::createQCReport(const QString& folder, const QString& name)
{
    GJobsManager* manager = stepJobsManager();
    // This job lives on the stack, so the runner may use its pointer only until it returns.
    // Without a manager the job starts from an empty folder.
    Job job(manager ? manager->folder : QString());
    QString condition;
    if (loadStoredMeasurementJob(folder, name, job, &condition))
        reportRunner()(wizard, &job, name + QStringLiteral(".bin"), condition);
    else
        PromptService::warning(this, tr("Tessora"),
                               tr("No QC report can be made of %1: its measurement file is missing or names no usable job.")
                                   .arg(QDir::toNativeSeparators(folder + QLatin1Char('/') + name + QStringLiteral(".bin"))));
}
