#include "pictal/GStepJobListPictal.h"

#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "jobs/GJobsManager.h"
#include "jobs/Job.h"
#include "reports/GStepRptPQReport.h"
#include "wizard/GBaseWizard.h"

#include "ui_VLTJobList.h"

#include <QFileInfo>

GStepJobListPictal::GStepJobListPictal(GBaseWizard* wizard)
    : GStepJobListPrinters(wizard, QStringLiteral("PQPrinter"))
{
    installFilter(new GPictalJobsContainerFilter(this));
    ui->buttonShowQCReport->setText(tr("Show PQ Report"));
}

void GStepJobListPictal::leaveStep()
{
    if (allPrinters() && !currentJob) {
        accepted = false;
        return;
    }
    GStepJobList::leaveStep();
    if (!accepted || !wizard || !wizard->job || wizard->selectedJob)
        return;
    wizard->job->setValue(QStringLiteral("PQPrinter"), selectedPrinter);
    wizard->job->setValue(QStringLiteral("PQMedia"), QStringLiteral("Medianame"));
}

void GStepJobListPictal::setReportButtonEnabled(bool enabled)
{
    ui->buttonShowQCReport->setEnabled(enabled);
}

void GStepJobListPictal::ShowQCReport()
{
    QString folder, name;
    if (!selectedMeasurement(&folder, &name))
        return;
    const QString pdf = folder + QLatin1Char('/') + name + QStringLiteral(".pdf");
    if (QFileInfo::exists(pdf)) {
        openOnDesktop(QUrl::fromLocalFile(pdf));
        return;
    }
    // The report is made now; only when that is impossible is the user told.
    if (!createReport(folder, name))
        PromptService::warning(this, tr("Tessora"), tr("Pictal Reference file is missing"));
}

void GStepJobListPictal::CreateQCReport()
{
    QString folder, name;
    if (selectedMeasurement(&folder, &name))
        createReport(folder, name);
}

bool GStepJobListPictal::createReport(const QString& folder, const QString& name)
{
    GJobsManager* manager = stepJobsManager();
    Job job(manager ? manager->folder : QString());
    job.kind = Utils::PictalKind;
    if (!loadJobOfMeasurement(name, job, nullptr))
        return false;
    if (name.isEmpty() || !QFileInfo::exists(folder + QLatin1Char('/') + name + QStringLiteral(".bin")))
        return false;
    GStepRptPQReport report(true, wizard);
    report.jobsManager = manager;
    int code = 0;
    if (!report.loadPqJobData(&job, name + QStringLiteral(".bin"), &code))
        return false;
    report.enterStep();
    return !report.pdfPath.isEmpty();
}
