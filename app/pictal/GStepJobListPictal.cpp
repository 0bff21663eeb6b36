#include "pictal/GStepJobListPictal.h"

#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "jobs/GJobsMeasurementsManager.h"
#include "jobs/Job.h"
#include "reports/GStepRptPQReport.h"
#include "wizard/GBaseWizard.h"

#include "ui_VLTJobList.h"

#include "kandrel/target.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMap>
#include <QSortFilterProxyModel>
#include <QTreeView>

namespace {

GStepJobListPictal::DesktopOpener& desktopOpener()
{
    static GStepJobListPictal::DesktopOpener opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return opener;
}

} // namespace

void GStepJobListPictal::setDesktopOpener(DesktopOpener opener)
{
    desktopOpener() = opener ? std::move(opener) : [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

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

bool GStepJobListPictal::selectedMeasurement(QString* folder, QString* name) const
{
    const QModelIndexList rows = ui->treeMeasurements->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return false;
    const auto* proxy = static_cast<const QSortFilterProxyModel*>(ui->treeMeasurements->model());
    const QModelIndex source = proxy->mapToSource(rows.first());
    *name = source.data(GJobsMeasurementsManager::BaseNameRole).toString();
    *folder = source.data(GJobsMeasurementsManager::FolderRole).toString();
    return true;
}

void GStepJobListPictal::ShowQCReport()
{
    QString folder, name;
    if (!selectedMeasurement(&folder, &name))
        return;
    const QString pdf = folder + QLatin1Char('/') + name + QStringLiteral(".pdf");
    if (QFileInfo::exists(pdf)) {
        desktopOpener()(QUrl::fromLocalFile(pdf));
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
    job.createDefaultTarget();

    QMap<QString, QString> header;
    QString referenceFile;
    if (manager)
        manager->readMeasurementHeader(name, &header, &referenceFile, nullptr, nullptr, nullptr);
    for (auto it = header.cbegin(); it != header.cend(); ++it)
        job.setValue(it.key(), it.value());

    QString jobName;
    if (job.getValue(QStringLiteral("JobName"), jobName)) {
        // The header is outside data: its job name may only name a file of the jobs folder.
        if (!Utils::IsValidFileName(jobName) || jobName == QLatin1String("..") || jobName == QLatin1String("."))
            return false;
        QString type;
        job.getValue(QStringLiteral("Type"), type);
        if (type == QLatin1String("eVLTJob"))
            job.kind = Utils::VltKind;
        else if (type == QLatin1String("eChartJob"))
            job.kind = Utils::ChartKind;
        else if (type == QLatin1String("eImageQualityJob"))
            job.kind = Utils::PictalKind;
        const QString jobFile = job.folder + QLatin1Char('/') + jobName + QStringLiteral(".xml");
        if (QFileInfo::exists(jobFile))
            job.load(jobFile);
    }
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
