#include "vlt/GStepJobListVLT.h"

#include "reports/GStepRptQCReport.h"
#include "wizard/GBaseWizard.h"

#include "foundation/Utils.h"
#include "jobs/GJobsMeasurementsManager.h"
#include "jobs/Job.h"

#include "ui_VLTJobList.h"

#include "kandrel/target.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMap>
#include <QTreeView>

#include <memory>

namespace {

void runHeadlessReport(GBaseWizard* wizard, Job* job, const QString& measurementFile, const QString& condition)
{
    // Released after its run: its destructor waits for a fill that is still going.
    auto step = std::make_unique<GStepRptQCReport>(true, wizard);
    int code = 0;
    QString measurementCondition = condition;
    if (step->loadJobData(job, measurementFile, &code, &measurementCondition))
        step->enterStep();
}

GStepJobListVLT::ReportRunner& reportRunner()
{
    static GStepJobListVLT::ReportRunner runner = runHeadlessReport;
    return runner;
}

} // namespace

void GStepJobListVLT::setReportRunner(ReportRunner runner)
{
    reportRunner() = runner ? std::move(runner) : ReportRunner(runHeadlessReport);
}

GStepJobListVLT::GStepJobListVLT(GBaseWizard* wizard)
    : GStepJobListPrinters(wizard, QStringLiteral("VLTPrinter"))
{
    installFilter(new GVLTJobsContainerFilter(this));
}

void GStepJobListVLT::leaveStep()
{
    if (allPrinters() && !currentJob) {
        accepted = false;
        return;
    }
    GStepJobList::leaveStep();
    if (!accepted || !wizard || !wizard->job || wizard->selectedJob)
        return;
    wizard->job->setValue(QStringLiteral("VLTPrinter"), selectedPrinter);
    wizard->job->setValue(QStringLiteral("VLTMedia"), QStringLiteral("Medianame"));
    if (wizard->job->target)
        Zudiruv_UpdateTargetData(wizard->job->target);
}

void GStepJobListVLT::setReportButtonEnabled(bool enabled)
{
    ui->buttonShowQCReport->setEnabled(enabled);
}

void GStepJobListVLT::ShowQCReport()
{
    QString folder, name;
    if (!selectedMeasurement(&folder, &name))
        return;
    const QString pdf = folder + QLatin1Char('/') + name + QStringLiteral(".pdf");
    if (QFileInfo::exists(pdf))
        openOnDesktop(QUrl::fromLocalFile(pdf));
    else
        createQCReport(folder, name);
}

void GStepJobListVLT::CreateQCReport()
{
    QString folder, name;
    if (selectedMeasurement(&folder, &name))
        createQCReport(folder, name);
}

void GStepJobListVLT::createQCReport(const QString& folder, const QString& name)
{
    GJobsManager* manager = stepJobsManager();
    Job job(manager ? manager->folder : QString());
    QString condition;
    if (!loadJobOfMeasurement(name, job, &condition))
        return;
    if (name.isEmpty() || !QFileInfo::exists(folder + QLatin1Char('/') + name + QStringLiteral(".bin")))
        return;
    reportRunner()(wizard, &job, name + QStringLiteral(".bin"), condition);
}
