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

GStepJobListVLT::DesktopOpener& desktopOpener()
{
    static GStepJobListVLT::DesktopOpener opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return opener;
}

} // namespace

void GStepJobListVLT::setReportRunner(ReportRunner runner)
{
    reportRunner() = runner ? std::move(runner) : ReportRunner(runHeadlessReport);
}

void GStepJobListVLT::setDesktopOpener(DesktopOpener opener)
{
    desktopOpener() = opener ? std::move(opener) : [](const QUrl& url) { return QDesktopServices::openUrl(url); };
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

bool GStepJobListVLT::selectedMeasurement(QString* folder, QString* name) const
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

void GStepJobListVLT::ShowQCReport()
{
    QString folder, name;
    if (!selectedMeasurement(&folder, &name))
        return;
    const QString pdf = folder + QLatin1Char('/') + name + QStringLiteral(".pdf");
    if (QFileInfo::exists(pdf))
        desktopOpener()(QUrl::fromLocalFile(pdf));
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
    job.createDefaultTarget();

    QMap<QString, QString> header;
    QString referenceFile, date, condition;
    bool hasVltReference = false;
    if (manager)
        manager->readMeasurementHeader(name, &header, &referenceFile, &date, &hasVltReference, &condition);
    for (auto it = header.cbegin(); it != header.cend(); ++it)
        job.setValue(it.key(), it.value());

    QString jobName;
    if (job.getValue(QStringLiteral("JobName"), jobName)) {
        // The header is outside data: its job name may only name a file of the jobs folder.
        if (!Utils::IsValidFileName(jobName) || jobName == QLatin1String("..") || jobName == QLatin1String("."))
            return;
        QString type;
        job.getValue(QStringLiteral("Type"), type);
        if (type == QLatin1String("eVLTJob"))
            job.kind = Utils::VltKind;
        else if (type == QLatin1String("eChartJob"))
            job.kind = Utils::ChartKind;
        const QString jobFile = job.folder + QLatin1Char('/') + jobName + QStringLiteral(".xml");
        if (QFileInfo::exists(jobFile))
            job.load(jobFile);
    }
    if (name.isEmpty() || !QFileInfo::exists(folder + QLatin1Char('/') + name + QStringLiteral(".bin")))
        return;
    reportRunner()(wizard, &job, name + QStringLiteral(".bin"), condition);
}
