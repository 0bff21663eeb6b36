// The main window's debug switch and the actions on the instrument's own log files.
#include "mainwindow/Tessora.h"

#include "foundation/InstrumentUse.h"
#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "mainwindow/LogDownloader.h"

#include "kandrel/errors.h"
#include "kandrel/link.h"
#include "kandrel/settings.h"
#include "foundation/FolderOpening.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QProgressDialog>

namespace {

// The result of Zudiruv_WaitFor() that counts as success; sendLogCommand() takes any other value
// as a failure.
constexpr int ReplyOk = 3;
// Upper limit for waiting on an earlier download that is still running. The wait blocks the
// window's thread, so it has to stay short.
constexpr int DownloaderEndMs = 5000;

// Sends one logging command and waits for its OK.
bool sendLogCommand(const char* command, int seconds)
{
    // Held until the function returns, so command and reply stay together and the status check
    // leaves the link alone meanwhile. Callers look at InstrumentUse::busy() before they get here.
    InstrumentUse use;
    Zudiruv_SendString(command);
    return Zudiruv_WaitFor(seconds, 1) == ReplyOk;
}

} // namespace

// Works in both directions and may be called repeatedly: while the instrument is busy it disables
// the log actions, and once it is free it enables them again.
void Tessora::holdLogActionsWhileInstrumentBusy()
{
    // The log commands go out from this thread; between a worker's command and its reply they
    // would take the worker's answer. The wizards disable the actions on their own pages too, so
    // only what was held back here is given back.
    const bool busy = InstrumentUse::busy();
    if (!busy) {
        for (QAction* action : std::as_const(logActionsHeldBack_))
            action->setEnabled(true);
        // Emptied so that the next busy spell starts afresh and does not enable an action that was
        // given back long ago.
        logActionsHeldBack_.clear();
        return;
    }
    // An action already disabled is not recorded. One that a wizard switched off therefore stays
    // off afterwards, and a second call in the same busy spell adds nothing twice.
    for (QAction* action : {ui.actionEnable_device_debugging, ui.actionDisable_Device_Debugging,
                            ui.actionDownload_logfiles, ui.actionDelete_Logfiles})
        if (action->isEnabled()) {
            action->setEnabled(false);
            logActionsHeldBack_.append(action);
        }
}

// Switches logging on the computer's side only. Nothing is sent to the instrument, so this needs
// no busy test, unlike the device debugging below.
void Tessora::onMenuEnableDebugMode()
{
    debugMode_ = ui.actionEnable_Debug_Mode->isChecked();
    Zudiruv_Set_s_bLogCommands(debugMode_ ? 1 : 0);
    // Passing null takes the callback out again when the mode is switched off.
    Zudiruv_SetDebugMessageHandler(debugMode_ ? &Utils::DebugMessageCallback : nullptr);
}

// Enable and Disable exclude each other: a supported log that is off shows only Enable, one that
// is on shows Disable and the status label. Without log support all three are hidden, whatever
// logEnabled says.
void Tessora::DisplayDeviceDebugWidgets(bool logEnabled, bool logSupported, bool downloadSupported, bool deleteSupported)
{
    ui.actionEnable_device_debugging->setVisible(logSupported && !logEnabled);
    ui.actionDisable_Device_Debugging->setVisible(logSupported && logEnabled);
    ui.labelStatusDeviceDebugMode->setVisible(logSupported && logEnabled);
    ui.actionDownload_logfiles->setVisible(downloadSupported);
    ui.actionDelete_Logfiles->setVisible(deleteSupported);
}

// The widgets change only after the instrument has answered OK, so on a failure they still show
// the state before.
void Tessora::onMenuEnableDeviceDebugging()
{
    // A worker's reply must not be mixed with this command's, so the click is ignored without a
    // message.
    if (InstrumentUse::busy())
        return;
    if (!sendLogCommand("LOG=7\r", 2)) {
        PromptService::critical(this, tr("Tessora"), tr("Activating log failed."));
        return;
    }
    ui.labelStatusDeviceDebugMode->show();
    ui.actionEnable_device_debugging->setVisible(false);
    ui.actionDisable_Device_Debugging->setVisible(true);
}

// The mirror image of onMenuEnableDeviceDebugging(): here too the widgets follow the instrument's
// OK, not the click.
void Tessora::onMenuDisableDeviceDebuging()
{
    if (InstrumentUse::busy())
        return;
    if (!sendLogCommand("LOG=3\r", 2)) {
        PromptService::critical(this, tr("Tessora"), tr("Deactivating log failed."));
        return;
    }
    ui.labelStatusDeviceDebugMode->hide();
    ui.actionEnable_device_debugging->setVisible(true);
    ui.actionDisable_Device_Debugging->setVisible(false);
}

void Tessora::onActionDeleteLogfiles()
{
    if (InstrumentUse::busy())
        return;
    const QMessageBox::StandardButton answer =
        PromptService::ask({PromptService::Kind::Question, this, tr("Tessora"),
            tr("Do you really want to delete current logfiles inside instrument?"), QMessageBox::Yes | QMessageBox::No,
            QMessageBox::No});
    if (answer == QMessageBox::No)
        return;
    // Waits up to five seconds instead of the two used for switching. Success is silent; only a
    // failure is told.
    if (!sendLogCommand("LOG=-1\r", 5))
        PromptService::critical(this, tr("Tessora"), tr("Delete current logfiles inside instrument failed."));
}

// Starts the download thread and keeps a modal dialog open over it. The end is handled in
// onActionDownloadLogfilesFinished(), also after a cancel.
void Tessora::onActionDownloadLogfiles()
{
    LogDownloader& downloader = LogDownloader::instance();
    // The downloader is one shared object and cannot be started while it still runs, for instance
    // while a cancelled download is cleaning up.
    if (downloader.isRunning()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool ended = downloader.wait(QDeadlineTimer(DownloaderEndMs));
        QApplication::restoreOverrideCursor();
        if (!ended) {
            PromptService::information(this, tr("Tessora"), tr("Device is not ready for logfile download."));
            return;
        }
    }
    logDownloadDialog = new QProgressDialog(tr("Copying logfiles"), tr("Cancel"), 0, 100, this);
    logDownloadDialog->setWindowModality(Qt::WindowModal);
    // Otherwise the dialog could close by itself at 100, before the thread has finished.
    logDownloadDialog->setAutoClose(false);
    logDownloadDialog->setMinimumWidth(400);
    // The dialog's own cancel() would reset and hide it. Cancel is to lead to
    // onActionDownloadLogfilesCanceled() instead, which keeps the dialog up during the clean-up.
    disconnect(logDownloadDialog, &QProgressDialog::canceled, logDownloadDialog, &QProgressDialog::cancel);
    connect(logDownloadDialog, &QProgressDialog::canceled, this, &Tessora::onActionDownloadLogfilesCanceled,
        Qt::UniqueConnection);
    connect(&downloader, &LogDownloader::progress_change, logDownloadDialog, &QProgressDialog::setValue, Qt::UniqueConnection);
    connect(&downloader, &LogDownloader::description_change, logDownloadDialog, &QProgressDialog::setLabelText,
        Qt::UniqueConnection);
    // Downloader and window both outlive a single download, so without the unique connection the
    // second download would run the finished slot twice.
    connect(&downloader, &QThread::finished, this, &Tessora::onActionDownloadLogfilesFinished, Qt::UniqueConnection);
    ui.actionDownload_logfiles->setEnabled(false);
    // Started after the connections are made, so that even a very short run finds its finished
    // slot in place.
    downloader.start(QThread::InheritPriority);
    // The finished slot runs inside this loop and releases the dialog, so nothing after this call
    // may use the pointer.
    logDownloadDialog->exec();
}

// Asks the thread to stop but does not wait for it; the dialog stays until the finished slot
// removes it.
void Tessora::onActionDownloadLogfilesCanceled()
{
    LogDownloader& downloader = LogDownloader::instance();
    if (!logDownloadDialog)
        return;
    // Progress and texts still on their way would otherwise overwrite the cancel message and the
    // range set below.
    disconnect(&downloader, &LogDownloader::progress_change, logDownloadDialog, nullptr);
    disconnect(&downloader, &LogDownloader::description_change, logDownloadDialog, nullptr);
    logDownloadDialog->setLabelText(tr("Download of logfiles canceled. Cleaning up."));
    // Drops the close button from the title bar. Changing the flags hides a window, which is why
    // show() follows below.
    logDownloadDialog->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    // A null text removes the Cancel button, so the cancel cannot be pressed twice.
    logDownloadDialog->setCancelButtonText(QString());
    // An empty range turns the bar into a plain busy indicator, as the length of the clean-up is
    // unknown.
    logDownloadDialog->setRange(0, 0);
    logDownloadDialog->show();
    downloader.requestInterruption();
    // The interruption request is for the thread's own code, this flag for a library call it may
    // be waiting in. It stays set until the finished slot clears it.
    Zudiruv_Set_s_bCancel(1);
}

void Tessora::onActionDownloadLogfilesFinished()
{
    const LogDownloader& downloader = LogDownloader::instance();
    if (logDownloadDialog) {
        logDownloadDialog->hide();
        logDownloadDialog->reset();
        logDownloadDialog->deleteLater();
        // Nulled before the message boxes open, so that a late cancel finds no dialog and returns.
        logDownloadDialog = nullptr;
    }
    const PromptService::ButtonTexts openFolder{{QMessageBox::Open, tr("Open Log folder")}};
    // Stays Ok in the branches that offer no Open button, so the folder is opened only on request.
    QMessageBox::StandardButton clicked = QMessageBox::Ok;
    switch (downloader.result) {
    case LogDownloader::Saved:
        clicked = PromptService::ask({PromptService::Kind::Information, this, tr("Tessora"),
            tr("Logfiles sucessfully saved in\n%1").arg(downloader.targetFolder), QMessageBox::Ok | QMessageBox::Open,
            QMessageBox::Ok}, openFolder);
        break;
    case LogDownloader::SavedWithFailures:
        clicked = PromptService::ask({PromptService::Kind::Warning, this, tr("Tessora"),
            tr("Logfiles saved in\n%1\n\nThe download of some logfiles failed.").arg(downloader.targetFolder),
            QMessageBox::Ok | QMessageBox::Open, QMessageBox::Ok}, openFolder);
        break;
    case LogDownloader::Failed:
        PromptService::critical(this, tr("Tessora"), tr("Downloading logfiles failed."));
        break;
    default:
        PromptService::critical(this, tr("Tessora"), tr("No logfiles available for download. Please restart the instrument."));
        break;
    }
    if (clicked == QMessageBox::Open)
        FolderOpening::open(this, Utils::GetLogFolder());
    // Takes back the flag that a cancel may have set; left at 1 it could stop the next library
    // operation.
    Zudiruv_Set_s_bCancel(0);
    ui.actionDownload_logfiles->setEnabled(true);
}
