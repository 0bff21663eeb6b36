/*
 * Sends a configuration file to the instrument from a worker thread and keeps the list of files to
 * choose from. startUpload creates the worker, whose run blocks in the device library; progress
 * comes back through a static callback, the configurationTool pointer and a queued signal, and the
 * thread's finished signal leads to uploadFinished. A non-null uploadThread is the one mark of a
 * running upload: it makes the tool busy, blocks a second start and keeps the Start button off.
 * Each refill of the list drops the selection, so the callers choose the entry again afterwards.
 */
#include "tools/ToolInstrumentConfiguration.h"

#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "ui_ToolInstrumentConfiguration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <utility>

#include <kandrel/service.h>
#include <kandrel/errors.h>
#include <kandrel/settings.h>

namespace {

// The one configuration tool; the device library's progress callback, which carries no context,
// reaches it through this pointer.
std::atomic<ToolInstrumentConfiguration*> configurationTool{nullptr};

} // namespace

ToolInstrumentConfiguration::ThreadUploadConfiguration::ThreadUploadConfiguration(QString path)
    : path(std::move(path))
{
}

// Called by the library during Zudiruv_SetConfig. The pointer is loaded once into a local, so the
// test and the emit use the same value even if another thread changes it in between.
void ToolInstrumentConfiguration::ThreadUploadConfiguration::progressCallback(int percent, const char* /*text*/)
{
    if (ToolInstrumentConfiguration* tool = configurationTool.load())
        emit tool->progressChanged(percent);
}

// Runs in the worker thread. The warning handler gets this object as its context, so it is taken
// out again before run ends and the library keeps no pointer to a finished worker. Only a return
// value of exactly 1 counts as success.
void ToolInstrumentConfiguration::ThreadUploadConfiguration::run()
{
    Zudiruv_SetWarningBoxHandler(&GThread::warningBoxCallback, this);
    success = Zudiruv_SetConfig(QFile::encodeName(path).constData(), &progressCallback) == 1;
    Zudiruv_SetWarningBoxHandler(nullptr, nullptr);
}

ToolInstrumentConfiguration::ToolInstrumentConfiguration(ServiceToolLinks links, QWidget* parent)
    : ToolPage(parent)
    , links(std::move(links))
    , ui(std::make_unique<Ui::ToolStepUploadCfg>())
{
    ui->setupUi(this);
    ui->widgetProgressHolder->hide();
    connect(ui->pushButtonStart, &QAbstractButton::clicked, this, &ToolInstrumentConfiguration::startUpload);
    connect(ui->pushButtonRetrieveOriginal, &QAbstractButton::clicked, this,
            &ToolInstrumentConfiguration::startRetrieveOriginal);
    connect(ui->pushButtonLoad, &QAbstractButton::clicked, this, &ToolInstrumentConfiguration::LoadConfigFile);
    // The signal is emitted from the worker thread while the progress bar belongs to the GUI
    // thread; the queued connection carries each value over.
    connect(this, &ToolInstrumentConfiguration::progressChanged, this, &ToolInstrumentConfiguration::progressSet,
            Qt::QueuedConnection);
    // From here the static progress callback reaches this tool; a tool created later would take
    // the pointer over.
    configurationTool = this;
    FillFilesComboBox();
    ui->pushButtonStart->setEnabled(ui->comboBoxFiles->count() > 0);
}

ToolInstrumentConfiguration::~ToolInstrumentConfiguration()
{
    // The worker's end is no longer awaited: while events are served below, its report finds no
    // worker and shows nothing.
    if (ThreadUploadConfiguration* worker = std::exchange(uploadThread, nullptr)) {
        // The upload stops after the line it is at, so a unit that no longer answers does not hold
        // the tool's end (the program's) for every line left.
        const bool running = worker->isRunning();
        if (running)
            Zudiruv_Set_s_bCancel(1);
        // The running state was read before this call, because the worker has ended afterwards.
        // The same value decides the reset below, so the library's cancel flag is put back exactly
        // when it was set here.
        GThread::endAbandoned(worker, this);
        if (running)
            Zudiruv_Set_s_bCancel(0);
    }
    ToolInstrumentConfiguration* self = this;
    // The pointer is cleared only if it still names this tool; if a newer one has registered
    // itself, its progress reports go on. The local copy is needed because the exchange writes the
    // found value into it on a mismatch.
    configurationTool.compare_exchange_strong(self, nullptr);
}

void ToolInstrumentConfiguration::FillFilesComboBox()
{
    ui->comboBoxFiles->clear();
    const QDir folder(Utils::GetConfigFilesFolder());
    for (const QString& name : folder.entryList({QStringLiteral("*.txt")}, QDir::Files))
        ui->comboBoxFiles->addItem(name);
}

void ToolInstrumentConfiguration::LoadConfigFile()
{
    const QString folder = QFileInfo(Utils::GetSettingsFilePath()).absolutePath();
    const QString chosen = PromptService::getOpenFileName({this, tr("Load Configuration File"), folder,
                                                           tr("Textfiles (*.txt);;All files (*.*)"),
                                                           PromptService::FileDialog::Open});
    if (chosen.isEmpty())
        return;
    const QFileInfo file(chosen);
    // The comparison is exact and looks at the last suffix only: "a.b.txt" passes, "a.TXT" is
    // refused.
    if (file.suffix() != QLatin1String("txt")) {
        PromptService::critical(this, tr("Tessora"), tr("The configuration file name must have the extension 'txt'."));
        return;
    }
    const QString destination = Utils::GetConfigFilesFolder() + QLatin1Char('/') + file.fileName();
    // A file picked from the configuration folder itself is already in place. Without this test
    // the remove below would delete the very file that was chosen.
    if (QFileInfo(destination).absoluteFilePath() != file.absoluteFilePath()) {
        // QFile::copy does not overwrite, so an older file of the same name has to go first.
        QFile::remove(destination);
        if (!QFile::copy(chosen, destination))
            writeLog(QStringLiteral("Error: ToolInstrumentConfiguration::LoadConfigFile - cannot copy ") + chosen,
                     ErrorLogKind);
    }
    FillFilesComboBox();
    ui->pushButtonStart->setEnabled(ui->comboBoxFiles->count() > 0);
    const int index = ui->comboBoxFiles->findText(file.fileName(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    // If the copy failed and no such file is in the folder, findText gives -1 and the selection is
    // left alone.
    if (index >= 0)
        ui->comboBoxFiles->setCurrentIndex(index);
}

void ToolInstrumentConfiguration::startRetrieveOriginal()
{
    bool found = false;
    const QString path = links.configurationFile ? links.configurationFile(&found, true) : QString();
    if (path.isEmpty()) {
        PromptService::information(this, tr("Tessora"),
                                   tr("The connected instrument names no configuration file: it reported no module "
                                      "number."));
        return;
    }
    // A file still to be downloaded is listed once it is there (refresh): Start must never name a
    // file that does not exist.
    awaitedFile = QFileInfo(path).fileName();
    refresh();
}

// Refills the list and keeps the choice. A file awaited from startRetrieveOriginal takes
// precedence over the current selection, and its name is kept across refreshes until the file
// shows up in the folder; only then is it forgotten.
void ToolInstrumentConfiguration::refresh()
{
    const QString chosen = awaitedFile.isEmpty() ? ui->comboBoxFiles->currentText() : awaitedFile;
    FillFilesComboBox();
    const int index = ui->comboBoxFiles->findText(chosen, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        ui->comboBoxFiles->setCurrentIndex(index);
        if (chosen == awaitedFile)
            awaitedFile.clear();
    }
    // A refresh can arrive during an upload, so the button must stay off while a worker exists,
    // however many files are listed.
    ui->pushButtonStart->setEnabled(!uploadThread && ui->comboBoxFiles->count() > 0);
}

void ToolInstrumentConfiguration::startUpload()
{
    if (uploadThread)
        return;
    ui->pushButtonStart->setEnabled(false);
    // The last library error is cleared before the worker starts, since uploadFinished treats any
    // text found there as a failure of this upload.
    Utils::clearLastZudiruvError();
    const QString path = Utils::GetConfigFilesFolder() + QLatin1Char('/') + ui->comboBoxFiles->currentText();
    ui->progressBar->setValue(0);
    ui->widgetProgressHolder->show();
    uploadThread = new ThreadUploadConfiguration(path);
    connect(uploadThread, &QThread::finished, this, &ToolInstrumentConfiguration::uploadFinished);
    // The worker is handed over before it starts, so that the relay is in place for a warning
    // raised right at the beginning.
    if (links.relayWarnings)
        links.relayWarnings(uploadThread);
    uploadThread->start(QThread::InheritPriority);
}

// Runs after the worker has ended. uploadThread stays set while the message boxes are open, so the
// tool remains busy and a refresh meanwhile cannot enable Start; the pointer is dropped last,
// except before a restart.
void ToolInstrumentConfiguration::uploadFinished()
{
    if (!uploadThread)
        return; // the tool is closing
    // Any error the library reported on the way fails the upload, even when it went on.
    const bool ok = uploadThread->succeeded() && Utils::lastZudiruvError().isEmpty();
    if (!ok) {
        PromptService::critical(this, tr("Tessora"), tr("Error during upload configuration.\nPlease verify log files."));
    } else {
        PromptService::Message box{PromptService::Kind::Information, this, tr("Tessora"),
                                   tr("Configuration file upload successful. Please switch instrument OFF and ON "
                                      "and restart Tessora software."),
                                   QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok};
        if (PromptService::ask(box, {{QMessageBox::Ok, tr("Restart Now")}}) == QMessageBox::Ok
            && links.restartProgram) {
            // The tool stays as it is, but no longer busy: the main window's close must not be
            // refused for a finished upload.
            forgetUpload();
            links.restartProgram();
            return;
        }
    }
    ui->pushButtonStart->setEnabled(true);
    ui->widgetProgressHolder->hide();
    forgetUpload();
}

// Ends the busy state. The worker is deleted through the event loop because this is reached from
// the slot of its own finished signal. Calling it with no worker does nothing.
void ToolInstrumentConfiguration::forgetUpload()
{
    if (uploadThread) {
        uploadThread->deleteLater();
        uploadThread = nullptr;
    }
}

void ToolInstrumentConfiguration::progressSet(int percent)
{
    ui->progressBar->setValue(percent);
}
