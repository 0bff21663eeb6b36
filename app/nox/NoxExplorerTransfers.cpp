// The explorer's transfers, measurement import, job export and memory formatting.
#include "nox/NoxExplorer.h"

#include "foundation/DeviceWaitPump.h"
#include "foundation/Logs.h"
#include "nox/FileItem.h"
#include "nox/Format.h"
#include "ui_NoxExplorer.h"

#include "evaluation/MissingFiles.h"
#include "evaluation/TargetUtil.h"
#include "foundation/PromptService.h"
#include "foundation/RecordText.h"
#include "foundation/Utils.h"
#include "jobs/Job.h"
#include "jobs/GZudiruvNoxFS.h"

#include "kandrel/errors.h"
#include "kandrel/files.h"
#include "kandrel/formats.h"
#include "kandrel/records.h"
#include "kandrel/settings.h"
#include "kandrel/target.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <optional>

// Runs in the worker thread on the fields startTransfer filled before start(). The warning box
// handler holds this object only while the copy runs; clearing it afterwards keeps the library
// from calling into a thread object that may be gone. The outcome goes into the atomic result,
// which sendFinished reads.
void NoxExplorer::SendThread::run()
{
    Zudiruv_SetWarningBoxHandler(&GThread::warningBoxCallback, this);
    result = mode == 0 ? transfer.get(name, isDirectory) : transfer.send(name, isDirectory);
    Zudiruv_SetWarningBoxHandler(nullptr, nullptr);
}

// The library's callback carries no context pointer, so the explorer is looked up through live(),
// and without one the report is dropped. During a transfer this runs in the worker thread; it
// therefore touches no widget and only emits a signal with its own copy of the text. A null text
// becomes an empty one.
void NoxExplorer::transferProgressCallback(int percent, const char* text)
{
    if (NoxExplorer* explorer = live())
        emit explorer->progressChanged(percent, QString::fromLocal8Bit(text ? text : ""));
}

// With 12 reasons the text is the message, ten reason lines and "... and 2 more"; with exactly ten
// the last line is left out.
QString NoxExplorer::withReasons(const QString& message, const QStringList& reasons)
{
    // A long folder transfer names its first failures; the log keeps them all.
    constexpr qsizetype Shown = 10;
    if (reasons.isEmpty())
        return message;
    QString text = message + QLatin1Char('\n') + reasons.mid(0, Shown).join(QLatin1Char('\n'));
    if (reasons.size() > Shown)
        text += QLatin1Char('\n') + tr("... and %1 more").arg(reasons.size() - Shown);
    return text;
}

// The failures member is left to its default initialiser, so each call yields a transfer with a
// new, empty list. Both folders are copied, which is what lets the user walk the lists while a
// transfer runs.
NoxTransfer NoxExplorer::currentTransfer() const
{
    return {noxFolder, localFolder, &NoxExplorer::transferProgressCallback};
}

// Copies in the calling thread and blocks until done. The reasons collected by the temporary
// transfer end with it, so the caller learns only success or failure.
bool NoxExplorer::getFromNox(const QString& name, bool isDirectory)
{
    return currentTransfer().get(name, isDirectory);
}

bool NoxExplorer::sendToNox(const QString& name, bool isDirectory)
{
    return currentTransfer().send(name, isDirectory);
}

// Locks the controls that would start a second exchange with the unit. Each call needs a matching
// endTransferUi on every way out, or the buttons stay disabled.
void NoxExplorer::beginTransferUi()
{
    ui->widgetProgressBar->show();
    ui->labelCurrentFile->setText(QStringLiteral("Starting..."));
    ui->progressBar->setValue(0);
    for (QWidget* control : {static_cast<QWidget*>(ui->buttonLocalToNox), static_cast<QWidget*>(ui->buttonNoxToLocal),
                             ui->widgetNoxTools, static_cast<QWidget*>(ui->buttonExportJob),
                             static_cast<QWidget*>(ui->buttonImportMeasurement)})
        control->setEnabled(false);
}

void NoxExplorer::endTransferUi()
{
    ui->widgetProgressBar->hide();
    for (QWidget* control : {static_cast<QWidget*>(ui->buttonLocalToNox), static_cast<QWidget*>(ui->buttonNoxToLocal),
                             ui->widgetNoxTools, static_cast<QWidget*>(ui->buttonExportJob),
                             static_cast<QWidget*>(ui->buttonImportMeasurement)})
        control->setEnabled(true);
    // The cancel flag is global to the library and outlives the transfer. Left set, it would make
    // the next get or send return false at once; whoever needs its value must read it before
    // calling this method.
    Zudiruv_Set_s_bCancel(0);
}

// The worker reads these fields without a lock, so they are all written before start() and must
// not change until it has finished. Callers ensure this by returning early while busy is set.
void NoxExplorer::startTransfer(const QString& name, bool isDirectory, int mode)
{
    beginTransferUi();
    busy = true;
    sendThread->name = name;
    sendThread->isDirectory = isDirectory;
    sendThread->mode = mode;
    sendThread->transfer = currentTransfer();
    sendThread->result = false;
    sendThread->start(QThread::InheritPriority);
}

void NoxExplorer::onNoxToLocal()
{
    if (!selectedNoxItem || busy)
        return;
    // Name and kind are copied out of the item, so the steps after the question do not depend on
    // the selection staying as it was.
    const QString name = selectedNoxItem->name;
    const bool isDirectory = selectedNoxItem->isDirectory;
    // The listed name becomes a local path: only a plain name stays inside the local folder.
    if (!GZudiruvNoxFS::isPlainUnitName(name)) {
        tell(tr("Error: Failed getting file/s."));
        return;
    }
    const QFileInfo target(localFolder + name);
    if (target.exists()) {
        // A file can never replace a folder, so this case is refused outright. Other existing
        // targets, such as a folder copied into one of the same name, need a Yes, with No as the
        // default.
        if (!isDirectory && target.isDir()) {
            PromptService::critical(this, tr("Tessora"), tr("Error: Cannot overwrite directory."));
            return;
        }
        const PromptService::Message question{PromptService::Kind::Warning, this, tr("Tessora"),
                                              tr("Warning: This action may overwrite local files! Continue?"),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
        if (PromptService::ask(question) != QMessageBox::Yes)
            return;
    }
    if (isDirectory)
        QDir(localFolder).mkdir(name);
    startTransfer(name, isDirectory, 0);
}

void NoxExplorer::onLocalToNox()
{
    if (!selectedLocalItem || busy)
        return;
    // send() joins a child's path as name + entry.name, so a folder's name must already end in
    // "/": "Jobs/" and "a.txt" give "Jobs/a.txt", where "Jobs" would give "Jobsa.txt".
    const QString name = selectedLocalItem->name + (selectedLocalItem->isDirectory ? QStringLiteral("/") : QString());
    startTransfer(name, selectedLocalItem->isDirectory, 1);
}

void NoxExplorer::sendFinished()
{
    // Read first, because endTransferUi below resets the flag.
    const int cancel = Zudiruv_Get_s_bCancel();
    transferResult = sendThread->result;
    busy = false;
    endTransferUi();
    // A cancelled get or send also returns false, so the flag is tested before the result;
    // otherwise a cancel would be told as an error.
    if (cancel != 0)
        tell(tr("Action cancelled/s."));
    else if (!transferResult)
        tell(withReasons(sendThread->mode == 0 ? tr("Error: Failed getting file/s.") : tr("Error: Failed sending file/s."),
                         *sendThread->transfer.failures));
    // The receiving side is listed again whatever the outcome, since a failed or cancelled folder
    // copy may have left some of its entries there.
    if (sendThread->mode == 0)
        BuildLocalList();
    else
        BuildNoxList();
}

// Only raises the flag. The worker notices it when get or send starts on the next entry, and
// sendFinished then tells the user and clears it.
void NoxExplorer::onCancel()
{
    const PromptService::Message question{PromptService::Kind::Warning, this, tr("Tessora"),
                                          tr("Warning: Really cancel transmission?"),
                                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
    if (PromptService::ask(question) == QMessageBox::Yes)
        Zudiruv_Set_s_bCancel(1);
}

// Copies the measurement into the local folder, parses that copy and writes it out as a ".txt"
// beside it. Unlike the two transfer slots it does not use sendThread: the copy runs in this
// thread, with a DeviceWaitPump alive for just that step.
void NoxExplorer::onImportMeasurement()
{
    if (!selectedNoxItem || busy)
        return;
    const QString name = selectedNoxItem->name;
    if (!name.endsWith(QLatin1String(".spd.txt"), Qt::CaseInsensitive)
        && !name.endsWith(QLatin1String(".spd.bin"), Qt::CaseInsensitive)) {
        tell(tr("Error: File must have extension \".spd.txt\" or \".spd.bin\"."));
        return;
    }
    busy = true;
    beginTransferUi();
    // From here on each return must call finish(), or busy stays set and the other actions refuse
    // to start.
    const auto finish = [this] {
        busy = false;
        endTransferUi();
    };
    bool copied = false;
    // The name becomes part of a local path. One that is not plain is never fetched and ends in
    // the same message as a failed copy.
    if (GZudiruvNoxFS::isPlainUnitName(name)) {
        DeviceWaitPump pump;
        copied = getFromNox(name, selectedNoxItem->isDirectory);
    }
    if (!copied) {
        tell(tr("Error: Failed getting measurement."));
        finish();
        return;
    }
    // The target comes from Job::allocateTarget and so must go back through Job::freeTarget; the
    // deleter does this on the early return as well.
    std::unique_ptr<ZudiruvTarget, void (*)(ZudiruvTarget*)> target(Job::allocateTarget(), Job::freeTarget);
    if (!Zudiruv_ParseNoxFile(target.get(), QFile::encodeName(localFolder + name).constData())) {
        tell(tr("Error: Failed parsing measurement."));
        finish();
        return;
    }
    // The unit's file is the measurement's name and ".spd.txt" or ".spd.bin": every dot before them belongs to the name.
    const QString baseName = name.chopped(QStringLiteral(".spd.bin").size());
    // A name too long for the record is refused whole: a cut path would name another file. The file
    // of an outside layout that its reference cannot serve, or that cannot be written, is told with
    // the unit's file it was to be made of, which stays here whatever becomes of it.
    std::optional<LayoutShortfall> layout;
    // The conditions run left to right and stop at the first failure, so nothing is saved unless
    // both names fit the record. Both accepted suffixes have eight characters: "wall.1.spd.txt"
    // loses them and is saved under "wall.1" with the extension "txt".
    if (!Utils::WriteRecordText(target->Output_File_Name, localFolder + baseName)
        || !Utils::WriteRecordText(target->Output_File_Name_Ext, QStringLiteral("txt"))
        || !TargetUtil::saveCIEFile(localFolder, baseName, QStringLiteral("txt"), target.get(), Utils::ChartKind, &layout))
        tell(tr("Error: Failed saving measurement data."));
    else if (layout)
        tell(MissingFiles::text(localFolder + name, {layout->file}, layout->cause()));
    target.reset();
    finish();
    BuildLocalList();
}

void NoxExplorer::onExportJob()
{
    if (!selectedLocalItem || busy)
        return;
    busy = true;
    beginTransferUi();
    const QByteArray job = QFile::encodeName(localFolder + selectedLocalItem->name);
    int exported = 0;
    // Cleared beforehand, so that a reason read after a failure comes from this export and not
    // from an earlier call.
    Utils::clearLastZudiruvError();
    {
        DeviceWaitPump pump;
        exported = Zudiruv_ExportToNox(job.constData(), &NoxExplorer::transferProgressCallback);
    }
    if (exported == 0) {
        const QString reason = Utils::lastZudiruvError().trimmed();
        tell(withReasons(tr("Error: Failed exporting job."),
                         reason.isEmpty() ? QStringList() : QStringList{selectedLocalItem->name + QStringLiteral(": ") + reason}));
    }
    busy = false;
    endTransferUi();
}

void NoxExplorer::onFormatSD()
{
    if (busy)
        return;
    const PromptService::Message question{
        PromptService::Kind::Warning, this, tr("Tessora"),
        tr("Warning: All data on the device will be lost!\nA firmware update will be required after formatting the SD card. Continue?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
    if (PromptService::ask(question) != QMessageBox::Yes)
        return;
    busy = true;
    new Format;
    busy = false;
    // The folder shown before need not exist on a formatted card, so the listing starts again at
    // the root.
    noxFolder = QStringLiteral("\\");
    BuildNoxList();
}
