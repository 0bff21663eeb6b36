/*
 * Keeps a list of jobs filtered by a chosen printer and handles the reports of stored
 * measurements. The printer buttons sit in a map under their printer's name; selectPrinter records
 * the chosen name, lets go of a job of another printer and applies the container's filter again,
 * which asks acceptsJob about each job. JobListItemChanged goes the other way and checks the
 * button of the chosen job's printer. leaveStep writes the selection into a new job. For reports,
 * the selected tree row gives a folder and a base name, from which the PDF is found or a job is
 * rebuilt out of the measurement's header.
 */
#include "wizard/GStepJobListPrinters.h"

#include "wizard/GBaseWizard.h"
#include "wizard/GPrinterButton.h"
#include "wizard/NameInfoDialog.h"

#include "foundation/FolderOpening.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "jobs/GJobsManager.h"
#include "jobs/GJobsMeasurementsManager.h"
#include "jobs/Job.h"
#include "jobs/JobButton.h"

#include "ui_VLTJobList.h"

#include <QDebug>
#include <QFileInfo>
#include <QListWidget>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Returned by reference so that setDesktopOpener can assign to it. As a local static it is built
// at first use and does not depend on the order in which other globals are initialised.
GStepJobListPrinters::DesktopOpener& desktopOpener()
{
    static GStepJobListPrinters::DesktopOpener opener = &FolderOpening::openWithDesktop;
    return opener;
}

} // namespace

void GStepJobListPrinters::setDesktopOpener(DesktopOpener opener)
{
    // An empty opener brings back the default; calling an empty std::function in openOnDesktop
    // would throw.
    desktopOpener() = opener ? std::move(opener) : DesktopOpener(&FolderOpening::openWithDesktop);
}

bool GStepJobListPrinters::openOnDesktop(const QUrl& url)
{
    return desktopOpener()(url);
}

bool GStepJobListPrinters::selectedMeasurement(QString* folder, QString* name) const
{
    const QModelIndexList rows = ui->treeMeasurements->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return false;
    // The cast is unchecked, so the tree's model must stay a QSortFilterProxyModel. The selected
    // row is a proxy row and has to be mapped, as sorting gives it another number than in the
    // source model.
    const auto* proxy = static_cast<const QSortFilterProxyModel*>(ui->treeMeasurements->model());
    const QModelIndex source = proxy->mapToSource(rows.first());
    *name = source.data(GJobsMeasurementsManager::BaseNameRole).toString();
    *folder = source.data(GJobsMeasurementsManager::FolderRole).toString();
    return true;
}

// Builds the job in layers: the default record, then the header's values, then the job file if
// there is one. The result is also true when the header names no job or the file is gone; the job
// then holds just the first two layers. Without a manager the header stays empty.
bool GStepJobListPrinters::loadJobOfMeasurement(const QString& name, Job& job, QString* condition) const
{
    GJobsManager* manager = stepJobsManager();
    job.createDefaultTarget();
    QMap<QString, QString> header;
    QString referenceFile, date;
    bool hasVltReference = false;
    if (manager)
        manager->readMeasurementHeader(name, &header, &referenceFile, &date, &hasVltReference, condition);
    for (auto it = header.cbegin(); it != header.cend(); ++it)
        job.setValue(it.key(), it.value());
    QString jobName;
    if (!job.getValue(QStringLiteral("JobName"), jobName))
        return true;
    // The header is outside data: its job name may only name a file of the jobs folder.
    if (!Utils::IsValidFileName(jobName) || jobName == QLatin1String("..") || jobName == QLatin1String("."))
        return false;
    // The kind is taken from the header before the file is loaded; a type other than these three
    // leaves job.kind as it was.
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
    return true;
}

// The .bin file is looked for last, so job and condition may already be filled when this returns
// false; the caller must go by the result.
bool GStepJobListPrinters::loadStoredMeasurementJob(const QString& folder, const QString& name, Job& job, QString* condition) const
{
    if (!loadJobOfMeasurement(name, job, condition))
        return false;
    return !name.isEmpty() && QFileInfo::exists(folder + QLatin1Char('/') + name + QStringLiteral(".bin"));
}

void GStepJobListPrinters::leaveStep()
{
    // With no printer chosen and no job selected there is nothing a new job could belong to, so
    // the step is not left yet.
    if (allPrinters() && !currentJob) {
        accepted = false;
        // A new job belongs to a printer: without any, Next asks for the first one and goes on with
        // it; with printers, the user is told what to choose.
        const GJobsManager* manager = stepJobsManager();
        if (!manager || manager->printers.isEmpty()) {
            if (GPrinterButton* added = addNewPrinter())
                added->setChecked(true);
        } else {
            PromptService::information(this, QStringLiteral("Tessora"),
                tr("Please choose a printer for a new job, or a job. To add a printer, double-click \"Add New Printer\" or press Enter on it."));
        }
        // Asked again because checking the new printer's button changes the selection: then the
        // step goes on. After a cancelled dialog or the message the state is unchanged and the
        // page stays.
        if (allPrinters() && !currentJob)
            return;
    }
    GStepJobList::leaveStep();
    // Only a new job goes on from here: a wizard with a selectedJob keeps the printer and media
    // stored in that job.
    if (!accepted || !wizard || !wizard->job || wizard->selectedJob)
        return;
    wizard->job->setValue(printerKey, selectedPrinter);
    wizard->job->setValue(mediaKey, QStringLiteral("Medianame"));
    prepareNewJob(*wizard->job);
}

void GStepJobListPrinters::setReportButtonEnabled(bool enabled)
{
    ui->buttonShowQCReport->setEnabled(enabled);
}

// An existing PDF is opened as it is and not made again; folder "M" and name "a" give "M/a.pdf".
// If the desktop does not open it, the user is told where it lies. reportNotMade is reached only
// when there was no PDF and making one failed.
void GStepJobListPrinters::ShowQCReport()
{
    QString folder, name;
    if (!selectedMeasurement(&folder, &name))
        return;
    const QString pdf = folder + QLatin1Char('/') + name + QStringLiteral(".pdf");
    if (QFileInfo::exists(pdf)) {
        if (!openOnDesktop(QUrl::fromLocalFile(pdf)))
            FolderOpening::tellWhere(this, pdf);
    } else if (!makeReport(folder, name))
        reportNotMade();
}

void GStepJobListPrinters::CreateQCReport()
{
    QString folder, name;
    // Unlike ShowQCReport this does not look for an existing PDF, and the result of makeReport is
    // dropped.
    if (selectedMeasurement(&folder, &name))
        makeReport(folder, name);
}

// This class has no report of its own; returning false leads ShowQCReport to reportNotMade unless
// a subclass overrides this.
bool GStepJobListPrinters::makeReport(const QString&, const QString&)
{
    return false;
}

GStepJobListPrinters::GStepJobListPrinters(GBaseWizard* owner, const QString& key, const QString& media)
    : GStepJobList(owner)
    , printerKey(key)
    , mediaKey(media)
{
    // The renamer is set for the JobButton class, not for one list; renamePrinter is static and
    // finds its list through the button's owner.
    JobButton::setPrinterRenamer(&GStepJobListPrinters::renamePrinter);
    installFilter(new PrinterJobsFilter(this));
    ui->listWidgetPrinters->setStyleSheet(QStringLiteral("border:none;"));
    if (!commandLineRun()) {
        ui->widgetPrinters->show();
        ui->buttonShowQCReport->show();
        ui->buttonShowQCReport->setEnabled(false);
    }
    // The layout has to exist before the buttons are made, since addPrinterButton uses it without
    // a null test.
    auto* column = new QVBoxLayout(ui->listWidgetPrinters);
    column->setAlignment(Qt::AlignTop);
    createPrinterButtons(true);
    if (!commandLineRun()) {
        ui->labelPrinter->show();
        ui->labelPrinterFilter->show();
    }
    // Checked anew so that the selection runs and "<All>" is chosen.
    if (GPrinterButton* all = printerButtons.value(GPrinterButton::AllPrinters)) {
        // The button may already be checked from its creation, and setChecked(true) on a checked
        // button emits no toggled signal, so it is unchecked first. In a command-line run there is
        // no button and the lookup gives null.
        all->forceUncheck();
        all->setChecked(true);
    }
}

void GStepJobListPrinters::installFilter(GJobsContainerWidget::GJobsContainerFilter* filter)
{
    jobsContainer()->setFilter(filter);
    jobsContainer()->applyFilter();
}

void GStepJobListPrinters::setJobsManager(GJobsManager* manager)
{
    GStepJobList::setJobsManager(manager);
    if (!manager)
        return;
    // UniqueConnection keeps a manager that is set a second time from delivering each signal
    // twice.
    connect(manager, &GJobsManager::printerInserted, this, &GStepJobListPrinters::PrinterInserted, Qt::UniqueConnection);
    connect(manager, &GJobsManager::mediaInserted, this, &GStepJobListPrinters::MediaInserted, Qt::UniqueConnection);
    createPrinterButtons(false);
    jobsContainer()->applyFilter();
}

// Printers that already have a button are skipped, so this can be called again whenever the
// manager's list may have grown.
void GStepJobListPrinters::createPrinterButtons(bool withAddButton)
{
    if (commandLineRun())
        return;
    if (withAddButton && !printerButtons.contains(GPrinterButton::AllPrinters))
        GPrinterButton::createAddPrinterButton(this)->setChecked(true);
    if (const GJobsManager* manager = stepJobsManager())
        for (const QString& printer : manager->printers)
            if (!printerButtons.contains(printer))
                GPrinterButton::createPrinterButton(printer, this);
}

void GStepJobListPrinters::addPrinterButton(GPrinterButton* button)
{
    ui->listWidgetPrinters->layout()->addWidget(button);
    // The key is the name at this moment; renaming a button means moving its entry as well, as
    // renamePrinter does.
    printerButtons.insert(button->printerName(), button);
}

bool GStepJobListPrinters::allPrinters() const
{
    return selectedPrinter.isEmpty() || selectedPrinter == GPrinterButton::AllPrinters;
}

// Null, or a button that is not a GPrinterButton, selects all printers.
void GStepJobListPrinters::selectPrinter(QAbstractButton* button)
{
    auto* printer = qobject_cast<GPrinterButton*>(button);
    selectedPrinter = printer ? printer->printerName() : GPrinterButton::AllPrinters;
    if (allPrinters()) {
        selectedButton = nullptr;
        ui->labelPrinterFilter->setText(QStringLiteral("all"));
    } else {
        selectedButton = printer;
        ui->labelPrinterFilter->setText(selectedPrinter);
    }
    // The current job stays chosen if it belongs to the newly chosen printer. JobListItemChanged
    // needs this: it checks the printer's button for a job just chosen, and that job must not be
    // dropped on the way.
    QString jobPrinter;
    if (currentJob && currentJob->getValue(printerKey, jobPrinter) && jobPrinter == selectedPrinter) {
        jobsContainer()->applyFilter();
        return;
    }
    currentJob = nullptr;
    jobsContainer()->applyFilter();
    // No job stays chosen after a printer change.
    jobsContainer()->selectNewJobButton();
}

bool GStepJobListPrinters::acceptsJob(Job* job) const
{
    // A new job needs a printer, so its button is shown only while one is chosen.
    if (!job)
        return !allPrinters();
    if (allPrinters())
        return true;
    // A job without the property leaves this empty and so matches no chosen printer.
    QString printer;
    job->getValue(printerKey, printer);
    return printer == selectedPrinter;
}

void GStepJobListPrinters::JobListItemChanged(Job* job)
{
    // Set before the button is checked, because selectPrinter compares this job's printer with the
    // new selection.
    currentJob = job;
    QString printer;
    if (job && job->getValue(printerKey, printer))
        if (GPrinterButton* button = printerButtons.value(printer))
            button->setChecked(true);
    GStepJobList::JobListItemChanged(job);
}

// Removes only the button and its map entry; the manager's printer list and the jobs are not
// changed here.
void GStepJobListPrinters::removePrinterButton(QAbstractButton* button)
{
    auto* printer = qobject_cast<GPrinterButton*>(button);
    if (!printer)
        return;
    // The selection moves to all printers while the button still exists, so the filter does not
    // stay on a printer that is going away.
    if (printer->isChecked())
        if (GPrinterButton* all = printerButtons.value(GPrinterButton::AllPrinters))
            all->setChecked(true);
    if (selectedButton == printer)
        selectedButton = nullptr;
    const auto at = printerButtons.find(printer->printerName());
    // The entry is erased only if it still points to this button; another button may have taken
    // the name.
    if (at != printerButtons.end() && at.value() == printer)
        printerButtons.erase(at);
    delete printer;
}

void GStepJobListPrinters::clearPrinterSelection()
{
    for (GPrinterButton* button : std::as_const(printerButtons))
        if (button->isChecked())
            button->forceUncheck();
    // Needed besides the unchecking: it resets the selected name, drops the current job and
    // applies the filter for all printers.
    selectPrinter(nullptr);
}

QAbstractButton* GStepJobListPrinters::selectedPrinterButton() const
{
    return selectedButton;
}

void GStepJobListPrinters::PrinterInserted(QString printer)
{
    if (!commandLineRun() && !printerButtons.contains(printer))
        GPrinterButton::createPrinterButton(printer, this);
}

void GStepJobListPrinters::MediaInserted(QString)
{
}

// Adds the button and the manager's entry but does not choose the printer; leaveStep checks the
// returned button itself.
GPrinterButton* GStepJobListPrinters::addNewPrinter()
{
    GJobsManager* manager = stepJobsManager();
    PrinterInfoDlg dialog(this);
    if (manager)
        dialog.existingNames = manager->printers;
    if (PromptService::exec(dialog) != QDialog::Accepted)
        return nullptr;
    // Printer names become parts of file names: what the dialog let through is checked once more.
    const QString printer = dialog.name();
    // The map is asked too, since a name can have a button without being in the manager's list.
    if (!dialog.checkName() || printerButtons.contains(printer))
        return nullptr;
    GPrinterButton* added = GPrinterButton::createPrinterButton(printer, this);
    if (manager)
        manager->printers.append(printer);
    return added;
}

// Every test that can return false comes before the first change, so a refused name leaves the
// button, list and jobs as they were.
bool GStepJobListPrinters::renamePrinter(QAbstractButton* button, const QString& newName)
{
    auto* printer = qobject_cast<GPrinterButton*>(button);
    GStepJobListPrinters* list = printer ? printer->owner() : nullptr;
    if (!list) {
        qDebug() << "JobButton: step jobs list is NULL!";
        return false;
    }
    // Printer names become parts of job file names.
    if (!Utils::IsValidFileName(newName) || list->printerButtons.contains(newName))
        return false;
    const QString oldName = printer->printerName();
    GJobsManager* manager = list->stepJobsManager();
    if (!manager)
        return false;
    const qsizetype at = manager->printers.indexOf(oldName);
    if (at < 0)
        return false;
    manager->printers[at] = newName;
    printer->setData(GPrinterButton::NameRole, newName);
    printer->setObjectName(newName);
    list->printerButtons.remove(oldName);
    list->printerButtons.insert(newName, printer);

    // The jobs are collected first so that saving and renaming do not run while manager->jobs is
    // being walked. Jobs of other kinds have an empty key and are passed over.
    QList<Job*> named;
    for (Job* job : std::as_const(manager->jobs)) {
        const QString key = job->kind == Utils::VltKind ? QStringLiteral("VLTPrinter")
            : job->kind == Utils::PictalKind            ? QStringLiteral("PQPrinter")
                                                        : QString();
        QString value;
        if (!key.isEmpty() && job->getValue(key, value) && value == oldName)
            named.append(job);
    }
    // The underscore belongs to the prefix, so renaming "P1" to "P2" turns "P1_Coated" into
    // "P2_Coated" but does not take "P10_Coated" for a match. A job named otherwise gets the new
    // property and keeps its name.
    const QString prefix = oldName + QLatin1Char('_');
    for (Job* job : std::as_const(named)) {
        job->setValue(job->kind == Utils::VltKind ? QStringLiteral("VLTPrinter") : QStringLiteral("PQPrinter"), newName);
        // A job is renamed only after its new printer has been saved.
        if (job->save() && job->name.startsWith(prefix))
            job->rename(newName + QLatin1Char('_') + job->name.mid(prefix.size()));
    }
    // The chosen printer is chosen again under its new name, so its jobs stay in view.
    if (printer->isChecked())
        list->selectPrinter(printer);
    list->updateNewOnDeviceInfo();
    return true;
}
