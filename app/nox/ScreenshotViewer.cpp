/*
 * Fetches a screenshot from the unit, decodes it, saves it as a JPEG in the local screenshot
 * folder and shows it. A click in the unit list stores the name, onImport hands it to the worker
 * thread, which copies and decodes the file, and importFinished saves and displays the result. The
 * worker reports through its status, image and valuesFound fields, which the window reads once the
 * thread has finished. Cancelling uses the library's global flag, which importFinished resets at
 * its end.
 */
#include "nox/ScreenshotViewer.h"

#include "nox/ImageWidget.h"
#include "nox/NoxListing.h"
#include "nox/ScreenshotDecoder.h"
#include "nox/UnitWarningRelay.h"
#include "nox/UnitWorkerRelease.h"
#include "ui_ScreenshotViewer.h"

#include "foundation/InstrumentModelWords.h"
#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "jobs/GZudiruvNoxFS.h"
#include "wizard/WizardSteps.h"

#include "kandrel/errors.h"
#include "kandrel/files.h"
#include "kandrel/library.h"
#include "kandrel/settings.h"
#include "foundation/FolderOpening.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The one viewer that the static progress callback can reach. The constructor sets it, and the
// destructor clears it only if it still points to that viewer.
ScreenshotViewer* liveViewer = nullptr;

const QString UnitFolder = QStringLiteral("\\SYS");

} // namespace

ScreenshotViewer* ScreenshotViewer::live() { return liveViewer; }

QString ScreenshotViewer::localScreenshotFolder() { return Utils::GetDataFolder() + QStringLiteral("/NoxScreenshots"); }

// Called from the worker thread during an import, so it touches no widget: the signal carries a
// copy of the text over to onProgressSet in the window's thread.
void ScreenshotViewer::importProgressCallback(int percent, const char* text)
{
    if (ScreenshotViewer* viewer = liveViewer)
        emit viewer->progressChanged(percent, QString::fromLocal8Bit(text ? text : ""));
}

// Leaves one of four values in status: 0 for nothing decoded, 1 for a name refused or a file not
// fetched, 2 for a complete image and 3 for one with too few values. The warning box handler is
// bound to this object only for the length of the run.
void ScreenshotViewer::ImportThread::run()
{
    Zudiruv_SetWarningBoxHandler(&GThread::warningBoxCallback, this);
    if (!name.isEmpty() && fetchScreenshot())
        decodeScreenshot();
    Zudiruv_SetWarningBoxHandler(nullptr, nullptr);
}

bool ScreenshotViewer::ImportThread::fetchScreenshot()
{
    QByteArray unitPath;
    // The name becomes a local path, and the copy is deleted after decoding: only a plain name
    // keeps both inside the screenshot folder.
    if (!GZudiruvNoxFS::isPlainUnitName(name) || !NoxListing::commandText("", UnitFolder + QLatin1Char('\\') + name, unitPath)) {
        writeErrorLog(QStringLiteral("Screenshot not fetched, not a plain name: ") + name);
        status = 1;
        return false;
    }
    // Removes the "\r" that commandText adds, since Zudiruv_GetFile takes a path and not a
    // command.
    unitPath.chop(1);
    const QString localPath = localFolder + QLatin1Char('/') + name;
    if (Zudiruv_GetFile(unitPath.data(), QFile::encodeName(localPath).constData(), &importProgressCallback) != 1) {
        status = 1;
        return false;
    }
    return true;
}

// The fetched text file is only an intermediate: it is read into image and then deleted, while the
// lasting JPEG is written later by importFinished.
void ScreenshotViewer::ImportThread::decodeScreenshot()
{
    QFile file(localFolder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        status = 0;
        return;
    }
    image = std::make_unique<QImage>(ScreenshotDecoder::decode(file, &valuesFound));
    file.close();
    // Only the copy just written goes: its name was checked to be a plain name in this folder.
    file.remove();
    // A full screenshot holds 320 x 240 = 76800 values; with 76799 it already counts as
    // incomplete.
    status = valuesFound < ScreenshotDecoder::PixelCount ? 3 : 2;
}

ScreenshotViewer::ScreenshotViewer(QWidget* stack)
    : QWidget(stack)
    , importThread(new ImportThread)
{
    // An earlier viewer is destroyed before this one registers, so there is never more than one
    // receiver for the progress callback.
    delete liveViewer;
    liveViewer = this;
    QDir().mkpath(localScreenshotFolder());
    ui = std::make_unique<Ui::ScreenshotViewer>();
    ui->setupUi(this);
    connect(ui->listWidgetNox, &QListWidget::itemClicked, this, &ScreenshotViewer::onNoxItemClicked);
    connect(ui->listWidgetLocal, &QListWidget::itemClicked, this, &ScreenshotViewer::onLocalItemClicked);
    connect(ui->buttonImport, &QPushButton::clicked, this, &ScreenshotViewer::onImport);
    connect(ui->buttonBrowse, &QPushButton::clicked, this, &ScreenshotViewer::onBrowse);
    // The signal comes from the worker, but this object lives in the window's thread, so
    // importFinished runs there and may use widgets.
    connect(importThread, &QThread::finished, this, &ScreenshotViewer::importFinished);
    UnitWarningRelay::attach(*importThread, closing);
    connect(this, &ScreenshotViewer::progressChanged, this, &ScreenshotViewer::onProgressSet);
    connect(ui->buttonCancel, &QPushButton::clicked, this, &ScreenshotViewer::onCancel);

    imageWidget = new ImageWidget(ui->imageFrame);
    imageWidget->setGeometry(0, 0, ScreenshotDecoder::Width, ScreenshotDecoder::Height);
    ui->widgetProgress->hide();

    if (auto* steps = qobject_cast<WizardSteps*>(stack)) {
        steps->addWidget(this);
        // If the new page is already the current one, as the first page of a stack can be, there
        // is nothing to slide to.
        if (steps->currentIndex() != steps->count() - 1)
            steps->slideInIdx(steps->currentIndex() + 1, WizardSteps::AUTOMATIC);
    }
    listNoxScreenshots();
    listLocalScreenshots();
    busy = false;
}

ScreenshotViewer::~ScreenshotViewer()
{
    if (liveViewer == this)
        liveViewer = nullptr;
    *closing = true;
    // The worker may outlast the wait, so its signals are cut off first; otherwise its end could
    // reach a viewer that is being destroyed.
    disconnect(importThread, nullptr, this, nullptr);
    releaseUnitWorker(importThread, CloseWaitMs);
}

void ScreenshotViewer::listNoxScreenshots()
{
    // Cleared before the checks, so the list stays empty when no unit is connected or its model is
    // not one with this file system.
    ui->listWidgetNox->clear();
    const auto* model = static_cast<const char*>(Zudiruv_Get_s_pModel());
    if (!GZudiruvNoxFS::instance()->unitConnected() || !model
        || !ModelWords::hasNox(QString::fromLatin1(model), ModelWords::Case::Exact))
        return;
    FileEntries entries;
    if (!NoxListing::listUnitFolder(UnitFolder, entries)) {
        PromptService::information(this, tr("Tessora"), tr("Communication Error."));
        return;
    }
    for (const FileEntry& entry : std::as_const(entries)) {
        // The comparison is case-sensitive: "SCREEN1.TXT" is listed, "screen1.txt" is not.
        if (entry.isDirectory || !entry.name.startsWith(QLatin1String("SCREEN")))
            continue;
        // The name becomes a local path: only a plain name stays inside the screenshot folder.
        if (!GZudiruvNoxFS::isPlainUnitName(entry.name)) {
            writeErrorLog(QStringLiteral("Unit screenshot not listed, not a plain name: ") + entry.name);
            continue;
        }
        ui->listWidgetNox->addItem(entry.name);
    }
}

void ScreenshotViewer::listLocalScreenshots()
{
    FileEntries entries;
    // The result is not needed: a missing folder leaves entries empty, and the list is then just
    // cleared.
    NoxListing::listLocalFolder(localScreenshotFolder(), entries);
    ui->listWidgetLocal->clear();
    for (const FileEntry& entry : std::as_const(entries))
        if (!entry.isDirectory)
            ui->listWidgetLocal->addItem(entry.name);
}

void ScreenshotViewer::onNoxItemClicked(QListWidgetItem* item)
{
    selectedNoxName = item ? item->text() : QString();
}

void ScreenshotViewer::onLocalItemClicked(QListWidgetItem* item)
{
    selectedLocalName = item ? item->text() : QString();
    // A file that QImage cannot read gives a null image, which is handed on like any other.
    auto image = std::make_unique<QImage>(localScreenshotFolder() + QLatin1Char('/') + selectedLocalName);
    imageWidget->setImage(std::move(image));
}

void ScreenshotViewer::onImport()
{
    // While the thread runs, it reads the fields set below without a lock, so a second import must
    // not touch them.
    if (selectedNoxName.isEmpty() || importThread->isRunning())
        return;
    busy = true;
    ui->buttonImport->setEnabled(false);
    ui->widgetProgress->show();
    ui->labelProgress->clear();
    ui->progressBar->setValue(0);
    // Image and status are reset, so that importFinished cannot take the previous import's result
    // for this one.
    importThread->image.reset();
    importThread->status = 0;
    importThread->name = selectedNoxName;
    importThread->localFolder = localScreenshotFolder();
    importThread->start(QThread::InheritPriority);
}

void ScreenshotViewer::onBrowse()
{
    FolderOpening::open(this, localScreenshotFolder());
}

void ScreenshotViewer::importFinished()
{
    // After a cancel neither this block nor the next one runs: nothing is told or saved, and only
    // the controls are restored.
    if (Zudiruv_Get_s_bCancel() != 1 && importThread->status == 3) {
        importThread->image.reset();
        PromptService::warning(this, tr("Tessora"),
                               tr("The screenshot \"%1\" arrived incomplete (%2 of %3 pixels). It was not saved; "
                                  "please import it again.")
                                   .arg(importThread->name)
                                   .arg(importThread->valuesFound)
                                   .arg(ScreenshotDecoder::PixelCount));
    }
    if (Zudiruv_Get_s_bCancel() != 1 && importThread->status == 2 && importThread->image) {
        // completeBaseName drops just the last suffix: "SCREEN1.2.txt" is saved as
        // "SCREEN1.2.jpg".
        const QString jpeg = localScreenshotFolder() + QLatin1Char('/') + QFileInfo(importThread->name).completeBaseName()
                             + QStringLiteral(".jpg");
        if (!importThread->image->save(jpeg)) {
            PromptService::information(this, tr("Tessora"), tr("Error: Failed saving file."));
            importThread->image.reset();
        } else {
            // Ownership passes to the widget only after a successful save; the thread's pointer is
            // empty from then on.
            imageWidget->setImage(std::move(importThread->image));
        }
    }
    ui->buttonImport->setEnabled(true);
    ui->widgetProgress->hide();
    listLocalScreenshots();
    // Reset only after both tests above have read it. The explorer's transfers check the same flag
    // and would stop at once if it stayed set.
    Zudiruv_Set_s_bCancel(0);
    busy = false;
}

void ScreenshotViewer::onProgressSet(int percent, QString text)
{
    ui->labelProgress->setText(text);
    ui->progressBar->setValue(percent);
}

// Does not stop the thread itself: it raises the library's flag, and importFinished then discards
// whatever the worker produced.
void ScreenshotViewer::onCancel()
{
    const PromptService::Message question{PromptService::Kind::Warning, this, tr("Tessora"),
                                          tr("Warning: Really cancel transmission?"),
                                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
    if (PromptService::ask(question) == QMessageBox::Yes)
        Zudiruv_Set_s_bCancel(1);
}
