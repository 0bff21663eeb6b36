/*
 * Turns a typed name into a report path, hands the long instrument run to a worker thread, and
 * settles the result back on the page. A run starts in getServiceReport, which checks the name,
 * connects the worker and raises running; the busy window then stays modal until
 * serviceReportCreated closes it. That completion resets the state for the next run before it
 * opens a message box. Two cancel marks are kept apart: the library's flag stops the run, while
 * userCancelled decides whether a failure is told.
 */
#include "tools/ToolGetServiceReport.h"

#include "foundation/LoadWindow.h"
#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "tools/ServiceArchive.h"
#include "tools/ToolGetServiceReportThread.h"
#include "tools/ToolsWizard.h"
#include "ui_ToolGetServiceReport.h"
#include "foundation/FolderOpening.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <kandrel/settings.h>

ToolGetServiceReport::ToolGetServiceReport(ServiceToolLinks links, bool offerFullReport, QWidget* parent)
    : ToolPage(parent)
    , links(std::move(links))
    , ui(std::make_unique<Ui::UI_ToolsStep_GetServiceReport>())
    , pvq(offerFullReport)
{
    ui->setupUi(this);
    // Without a .txt ending, the default name gets a time stamp from reportPathFor, so runs at
    // different seconds write to different files.
    ui->lineEditServiceReportName->setText(QStringLiteral("Zudiruv_ServiceReport"));
    connect(ui->pushButtonGetServiceReport, &QAbstractButton::clicked, this, &ToolGetServiceReport::getServiceReport);
    setProgressShown(false);
    // Instruments outside the pvq line keep the box checked, hidden: their reports run in mode 0.
    ui->checkBoxFullServiceReport->setVisible(offerFullReport);
}

ToolGetServiceReport::~ToolGetServiceReport() = default;

void ToolGetServiceReport::setProgressShown(bool shown)
{
    ui->lblServiceReportInProgress->setVisible(shown);
    ui->lblServiceReportStart->setVisible(shown);
}

void ToolGetServiceReport::tell(const QString& text, bool critical)
{
    if (critical)
        PromptService::critical(this, tr("Tessora"), text);
    else
        PromptService::information(this, tr("Tessora"), text);
}

void ToolGetServiceReport::cancelWizard()
{
    emit cancelPressed();
}

QString ToolGetServiceReport::reportPathFor(const QString& name, const QDateTime& now)
{
    // The name is one file name inside the ServiceReport folder, never a way out of it.
    if (!Utils::IsValidFileName(name) || !Utils::IsValidPathText(name) || name.contains(QLatin1String("..")))
        return {};
    QString path = Utils::GetServiceReportFolder() + QLatin1Char('/') + name;
    // Unit7 becomes Unit7-, fourteen digits of date and time, then 00.txt; Unit7.txt is used
    // exactly as typed. The test is case-sensitive, so Unit7.TXT gets the stamp too.
    if (!name.endsWith(QLatin1String(".txt")))
        path += QLatin1Char('-') + now.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral("00.txt");
    return path;
}

void ToolGetServiceReport::getServiceReport()
{
    // A second run would share the cancel flags and the busy window with the first, so the call is
    // dropped.
    if (running)
        return;
    if (links.vqSpectralUnit && links.vqSpectralUnit()) {
        tell(tr("The service report is not supported for the Zudiruv QMX vq spectral unit.\nPlease connect the "
                "Zudiruv QMX vq platform."),
             true);
        return;
    }
    // From here on an early return must enable the button again; once the worker has started,
    // serviceReportCreated does it.
    ui->pushButtonGetServiceReport->setEnabled(false);
    const QString name = ui->lineEditServiceReportName->text();
    if (name.isEmpty()) {
        tell(tr("Please type a name for the service report."));
        ui->lineEditServiceReportName->setFocus();
        ui->pushButtonGetServiceReport->setEnabled(true);
        return;
    }
    const QString path = reportPathFor(name, QDateTime::currentDateTime());
    if (path.isEmpty()) {
        tell(tr("The service report name must be a file name without folders: %1").arg(name));
        ui->lineEditServiceReportName->setFocus();
        ui->pushButtonGetServiceReport->setEnabled(true);
        return;
    }
    setProgressShown(true);
    const int mode = ui->checkBoxFullServiceReport->isChecked() ? 0 : 1;

    // The worker has no parent and goes away through deleteLater once finished. Its completion is
    // emitted from the worker thread, so it is queued to the page's event loop.
    auto* worker = new ToolGetServiceReportThread(path, mode);
    connect(worker, &ToolGetServiceReportThread::serviceReportCreated, this, &ToolGetServiceReport::serviceReportCreated);
    connect(worker, &QThread::started, this, &ToolGetServiceReport::serviceReportCreationStarted);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    if (links.relayWarnings)
        links.relayWarnings(worker);

    LoadWindow* window = showBusyLoadWindow(false);
    // Two lines: the busy window is narrower than the whole sentence.
    showLoadWindowTask(tr("Creating service report.\nPlease wait up to 20 minutes to complete."));
    connect(window, &LoadWindow::cancelButtonClickedSignal, this, &ToolGetServiceReport::cancelServiceReportGeneration);
    // Set before the start because serviceReportCreationStarted opens the modal window only while
    // running is true.
    running = true;
    userCancelled = false;
    worker->start(QThread::InheritPriority);
}

// Checks both conditions because the run may already be settled when this queued slot executes; a
// modal window opened then would have no completion left to close it.
void ToolGetServiceReport::serviceReportCreationStarted()
{
    // Modal until the completion closes the window.
    if (activeLoadWindow && running)
        PromptService::exec(*activeLoadWindow);
}

void ToolGetServiceReport::cancelServiceReportGeneration()
{
    // The library's flag is already up after a first press or a lost link. Returning here leaves
    // userCancelled untouched, so a lost link is still reported as a failure.
    if (Zudiruv_Get_s_bCancel() != 0)
        return;
    showLoadWindowTask(tr("Canceling ..."));
    userCancelled = true;
    Zudiruv_Set_s_bCancel(1);
}

// Tries report.txt.incomplete, then report.txt.incomplete-2, -3 and so on, because QFile::rename
// does not overwrite an existing file. If renaming fails the partial file is removed, and the
// empty result makes the failure text leave out the kept path.
QString ToolGetServiceReport::setAsideIncompleteReport(const QString& filePath)
{
    if (filePath.isEmpty() || !QFileInfo(filePath).isFile())
        return {};
    QString aside = filePath + QStringLiteral(".incomplete");
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = filePath + QStringLiteral(".incomplete-") + QString::number(n);
    if (QFile::rename(filePath, aside))
        return aside;
    QFile::remove(filePath);
    return {};
}

void ToolGetServiceReport::serviceReportCreated(int nRetv, QString filePath, bool linkLost)
{
    running = false;
    setProgressShown(false);
    Utils::setErrorRedirect({});
    ui->pushButtonGetServiceReport->setEnabled(true);
    closeLoadWindow();
    const bool cancelled = userCancelled;
    userCancelled = false;
    // A flag left at 1 would make Cancel return at once in the next run, through the test in
    // cancelServiceReportGeneration.
    Zudiruv_Set_s_bCancel(0);

    if (nRetv > 0) {
        if (pvq)
            addReportToServiceArchive(filePath);
        emit cancelPressed();
        PromptService::Message box{PromptService::Kind::Question, this, tr("Tessora"),
                                   tr("Service report created under: \n") + filePath,
                                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes};
        const QMessageBox::StandardButton answer = PromptService::ask(
            box, {{QMessageBox::Yes, tr("Open Analyzer")},
                  {QMessageBox::No, tr("Open Service Report folder")},
                  {QMessageBox::Cancel, tr("Close")}});
        if (answer == QMessageBox::Yes) {
            if (toolsPageInstance)
                toolsPageInstance->serviceReportAnalyzer();
        } else if (answer == QMessageBox::No) {
            FolderOpening::open(nullptr, Utils::GetServiceReportFolder());
        }
        return;
    }
    // What the library wrote before it stopped is no report: it must not be listed as one.
    const QString aside = setAsideIncompleteReport(filePath);
    // A positive result counts as success even after Cancel was pressed; of the others, only zero
    // without a user cancel is told and logged. The rest end quietly, with any partial file
    // already dealt with.
    if (nRetv == 0 && !cancelled) {
        const QString name = ui->lineEditServiceReportName->text();
        QString text = linkLost
            ? tr("The service report failed: the connection to the instrument was lost.\nNo service report was saved "
                 "under:\n") + name
            : tr("The service report failed: the instrument did not complete its tests, or the connection "
                 "to it was lost.\nNo service report was saved under:\n") + name;
        if (!aside.isEmpty())
            text += tr("\n\nWhat was written before it stopped was kept as:\n") + aside;
        tell(text);
        writeLog(QStringLiteral("Error: ToolGetServiceReport::getServiceReport - Can't save Service Report under: ")
                     + name,
                 ErrorLogKind);
    }
}
