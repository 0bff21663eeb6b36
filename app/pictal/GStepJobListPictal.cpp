/*
 * Makes a PQ report by loading the stored measurement into a temporary job and running the report
 * step on it directly, as no page of the wizard.
 */
#include "pictal/GStepJobListPictal.h"

#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "jobs/GJobsManager.h"
#include "jobs/Job.h"
#include "reports/GStepRptPQReport.h"
#include "wizard/GBaseWizard.h"

#include "ui_VLTJobList.h"

GStepJobListPictal::GStepJobListPictal(GBaseWizard* wizard)
    : GStepJobListPrinters(wizard, QStringLiteral("PQPrinter"), QStringLiteral("PQMedia"))
{
    installFilter(new GPictalJobsContainerFilter(this));
    ui->buttonShowQCReport->setText(tr("Show PQ Report"));
}

void GStepJobListPictal::reportNotMade()
{
    PromptService::warning(this, tr("Tessora"), tr("Pictal Reference file is missing"));
}

bool GStepJobListPictal::createReport(const QString& folder, const QString& name)
{
    GJobsManager* manager = stepJobsManager();
    // Declared before the report step, which is handed its address, so the job outlives the step.
    Job job(manager ? manager->folder : QString());
    job.kind = Utils::PictalKind;
    if (!loadStoredMeasurementJob(folder, name, job, nullptr))
        return false;
    GStepRptPQReport report(true, wizard);
    report.jobsManager = manager;
    int code = 0;
    if (!report.loadPqJobData(&job, name + QStringLiteral(".bin"), &code))
        return false;
    // The outcome can only be read from pdfPath after this call; an empty path counts as failure.
    report.enterStep();
    return !report.pdfPath.isEmpty();
}
