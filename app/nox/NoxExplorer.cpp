// The explorer page, its lists, navigation and folder operations on the unit.
#include "nox/NoxExplorer.h"

#include "nox/FileItem.h"
#include "nox/NoxListing.h"
#include "nox/UnitWarningRelay.h"
#include "nox/UnitWorkerRelease.h"
#include "ui_NoxExplorer.h"

#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "wizard/WizardSteps.h"

#include "kandrel/settings.h"
#include "foundation/FolderOpening.h"

#include <QApplication>
#include <QInputDialog>
#include <QStyle>

namespace {

// The explorer constructed last, or null once that one is destroyed; both list builders return at
// once while it is null.
NoxExplorer* liveExplorer = nullptr;
constexpr int CommandSeconds = 15;

} // namespace

NoxExplorer* NoxExplorer::live() { return liveExplorer; }

NoxExplorer::NoxExplorer(QWidget* stack)
    : QWidget(stack)
    , stack(qobject_cast<QStackedWidget*>(stack))
    , sendThread(new SendThread)
{
    // Set before the list builders run further down, since they do nothing while no explorer is
    // live.
    liveExplorer = this;
    ui = std::make_unique<Ui::NoxExplorer>();
    ui->setupUi(this);
    auto* steps = qobject_cast<WizardSteps*>(stack);
    if (steps)
        steps->addWidget(this);

    connect(ui->listWidgetNoxFS, &QListWidget::itemClicked, this, &NoxExplorer::onNoxItemClicked);
    connect(ui->listWidgetNoxFS, &QListWidget::itemDoubleClicked, this, &NoxExplorer::onNoxItemDoubleClicked);
    connect(ui->listWidgetLocalFS, &QListWidget::itemClicked, this, &NoxExplorer::onLocalItemClicked);
    connect(ui->listWidgetLocalFS, &QListWidget::itemDoubleClicked, this, &NoxExplorer::onLocalItemDoubleClicked);
    connect(ui->buttonNoxToLocal, &QPushButton::released, this, &NoxExplorer::onNoxToLocal);
    connect(ui->buttonLocalToNox, &QPushButton::released, this, &NoxExplorer::onLocalToNox);
    connect(ui->checkBoxAdvanced, &QCheckBox::stateChanged, this, &NoxExplorer::onAdvanced);
    connect(ui->buttonFormatSD, &QPushButton::released, this, &NoxExplorer::onFormatSD);
    connect(ui->buttonBrowse, &QPushButton::released, this, &NoxExplorer::onBrowse);
    connect(ui->buttonOpenExplorer, &QPushButton::released, this, &NoxExplorer::onOpenExplorer);
    // Goes through a signal to the page itself, so that an emission from another thread is queued
    // and the widgets are touched only in the page's own thread.
    connect(this, &NoxExplorer::progressChanged, this, &NoxExplorer::onProgressSet);
    connect(ui->buttonCancel, &QPushButton::released, this, &NoxExplorer::onCancel);
    connect(sendThread, &QThread::finished, this, &NoxExplorer::sendFinished);
    // The relay shares the closing flag, which the destructor sets before it lets go of the
    // thread.
    UnitWarningRelay::attach(*sendThread, closing);
    connect(ui->buttonDelete, &QToolButton::released, this, &NoxExplorer::onDelete);
    connect(ui->buttonCreateDir, &QToolButton::released, this, &NoxExplorer::onCreateDir);
    connect(ui->buttonExportJob, &QPushButton::released, this, &NoxExplorer::onExportJob);
    connect(ui->buttonImportMeasurement, &QPushButton::released, this, &NoxExplorer::onImportMeasurement);

    ui->widgetAdvancedActions->setEnabled(false);
    ui->widgetProgressBar->hide();
    ui->buttonCreateDir->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    ui->buttonCreateDir->setText(QString());
    ui->buttonDelete->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    ui->buttonDelete->setText(QString());

    // The page was just added at the end, so with current index 0 of 2 this slides to 1; in a
    // stack that was empty the page is already current and nothing slides.
    if (steps && (steps->currentIndex() != steps->count() - 1))
        steps->slideInIdx(steps->currentIndex() + 1, WizardSteps::AUTOMATIC);

    // Both folder texts always end in their separator: appending a name and cutting off the last
    // part rely on it.
    noxFolder = QStringLiteral("\\");
    localFolder = Utils::GetDataFolder() + QLatin1Char('/');
    BuildNoxList();
    BuildLocalList();
    sendThread->explorer = this;
}

NoxExplorer::~NoxExplorer()
{
    // A newer explorer may have taken the pointer over; it must then stay registered.
    if (liveExplorer == this)
        liveExplorer = nullptr;
    *closing = true;
    // Cut before the thread is released, so that its finished signal can't call sendFinished on a
    // page being destroyed.
    disconnect(sendThread, nullptr, this, nullptr);
    releaseUnitWorker(sendThread, CloseWaitMs);
}

bool NoxExplorer::listNoxFolder(const QString& folder, FileEntries& entries)
{
    return NoxListing::listUnitFolder(folder, entries);
}

bool NoxExplorer::listLocalFolder(const QString& folder, FileEntries& entries)
{
    return NoxListing::listLocalFolder(folder, entries);
}

void NoxExplorer::tell(const QString& text)
{
    PromptService::information(this, tr("Tessora"), text);
}

// Refills the unit list from noxFolder. The busy flag is held throughout, which makes the
// double-click, browse, delete and create handlers return early; callers that set busy themselves
// have to be done with it, as it is false on return.
void NoxExplorer::BuildNoxList()
{
    if (!liveExplorer)
        return;
    busy = true;
    // Dropped before the list is cleared, because clearing deletes the items and would leave this
    // pointer dangling.
    selectedNoxItem = nullptr;
    ui->labelNoxDir->setText(NoxListing::shortFolderText(noxFolder));
    FileEntries entries;
    const bool listed = listNoxFolder(noxFolder, entries);
    ui->listWidgetNoxFS->clear();
    const bool atRoot = noxFolder == QLatin1String("\\");
    // At the root, and after a failed listing, the two navigation rows are added here, so "."
    // still offers a retry and ".." a way up. Otherwise the rows come from the unit's reply alone.
    if (!listed || atRoot) {
        new FileItem(QStringLiteral("."), true, ui->listWidgetNoxFS);
        new FileItem(QStringLiteral(".."), true, ui->listWidgetNoxFS);
    }
    if (listed) {
        for (const FileEntry& entry : std::as_const(entries)) {
            // Hides only a directory named SYS directly under the root, and only outside advanced
            // mode; a file of that name or a deeper SYS folder is shown.
            if (atRoot && !advanced && entry.isDirectory && entry.name == QLatin1String("SYS"))
                continue;
            new FileItem(entry.name, entry.isDirectory, ui->listWidgetNoxFS);
        }
    } else {
        tell(tr("Communication Error."));
    }
    busy = false;
}

void NoxExplorer::BuildLocalList()
{
    if (!liveExplorer)
        return;
    selectedLocalItem = nullptr;
    FileEntries entries;
    listLocalFolder(localFolder, entries);
    ui->listWidgetLocalFS->clear();
    for (const FileEntry& entry : std::as_const(entries))
        new FileItem(entry.name, entry.isDirectory, ui->listWidgetLocalFS);
    ui->labelLocalDir->setText(NoxListing::shortFolderText(localFolder));
}

// The cast relies on the list holding nothing but FileItem rows. Clicking a navigation row clears
// the selection, so a following delete does nothing.
void NoxExplorer::onNoxItemClicked(QListWidgetItem* item)
{
    auto* file = static_cast<FileItem*>(item);
    selectedNoxItem = file && !file->isNavigation() ? file : nullptr;
}

void NoxExplorer::onLocalItemClicked(QListWidgetItem* item)
{
    auto* file = static_cast<FileItem*>(item);
    selectedLocalItem = file && !file->isNavigation() ? file : nullptr;
}

void NoxExplorer::onNoxItemDoubleClicked(QListWidgetItem* item)
{
    auto* file = static_cast<FileItem*>(item);
    if (busy || !file || !file->isDirectory)
        return;
    if (file->name == QLatin1String(".")) {
        BuildNoxList();
    } else if (file->name == QLatin1String("..")) {
        if (noxFolder == QLatin1String("\\"))
            return;
        // Searching from size - 2 skips the closing backslash: "\NOX\SPOT\" has 10 characters, the
        // search from 8 finds the one at 4, and cutting to 5 leaves "\NOX\".
        noxFolder.truncate(noxFolder.lastIndexOf(QLatin1Char('\\'), noxFolder.size() - 2) + 1);
        BuildNoxList();
    } else {
        const QString folder = noxFolder + file->name + QLatin1Char('\\');
        QByteArray command;
        // noxFolder moves only after the unit has confirmed the change; on a failure the rebuild
        // below lists the old folder again.
        if (NoxListing::commandText("zudiruv_cd ", folder, command) && NoxListing::sendAndWaitForOk(command, CommandSeconds))
            noxFolder = folder;
        BuildNoxList();
    }
    selectedNoxItem = nullptr;
}

void NoxExplorer::onLocalItemDoubleClicked(QListWidgetItem* item)
{
    auto* file = static_cast<FileItem*>(item);
    // The local folder is fixed for a running transfer as well; walking it waits for the end.
    if (!file || !file->isDirectory || busy)
        return;
    if (file->name == QLatin1String("..")) {
        // "C:/a/b/" becomes "C:/a/". For "C:/" the search finds nothing; for "/" the start is -1,
        // which Qt takes as the last character, so the root is cut to itself.
        const qsizetype slash = localFolder.lastIndexOf(QLatin1Char('/'), localFolder.size() - 2);
        // At the file system's root there is nothing above.
        if (slash >= 0)
            localFolder.truncate(slash + 1);
    } else if (file->name != QLatin1String(".")) {
        localFolder += file->name + QLatin1Char('/');
    }
    BuildLocalList();
    selectedLocalItem = nullptr;
}

void NoxExplorer::onBrowse()
{
    if (busy)
        return;
    PromptService::FileRequest request{this, tr("Select Directory..."), localFolder, QString(),
                                       PromptService::FileDialog::Directory};
    const QString folder = PromptService::getExistingDirectory(request);
    if (folder.isEmpty())
        return;
    // Brings the choice into the form the navigation expects, so "D:\jobs" becomes "D:/jobs/".
    localFolder = QString(folder).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!localFolder.endsWith(QLatin1Char('/')))
        localFolder += QLatin1Char('/');
    BuildLocalList();
}

void NoxExplorer::onOpenExplorer()
{
    FolderOpening::open(this, localFolder);
}

void NoxExplorer::onAdvanced(int state)
{
    advanced = state == Qt::Checked;
    ui->widgetAdvancedActions->setEnabled(advanced);
    // Leaving advanced mode inside SYS returns to the root, where that folder is now hidden. The
    // closing backslash in the prefix keeps a folder such as "\SYSTEM\" from matching.
    if (!advanced && noxFolder.startsWith(QLatin1String("\\SYS\\")))
        noxFolder = QStringLiteral("\\");
    BuildNoxList();
}

void NoxExplorer::onProgressSet(int percent, QString text)
{
    ui->progressBar->setValue(percent);
    ui->labelCurrentFile->setText(text);
}

// Puts the unit into the folder on display. Delete and create send bare names, so this has to
// succeed right before them or they could act in another folder.
bool NoxExplorer::enterShownNoxFolder()
{
    QByteArray command;
    return NoxListing::commandText("zudiruv_cd ", noxFolder, command) && NoxListing::sendAndWaitForOk(command, CommandSeconds);
}

bool NoxExplorer::deleteOnNox(const QString& name, bool isDirectory)
{
    busy = true;
    QByteArray command;
    // The command is built first, so a name that can't be put into one fails before anything is
    // sent; each later step runs only if the one before succeeded.
    const bool done = NoxListing::commandText(isDirectory ? "zudiruv_rmdir " : "zudiruv_delete ", name, command)
                      && enterShownNoxFolder() && NoxListing::sendAndWaitForOk(command, CommandSeconds);
    if (!done)
        tell(tr("Communication Error."));
    busy = false;
    return done;
}

void NoxExplorer::onDelete()
{
    if (!selectedNoxItem || busy)
        return;
    // Copied out of the item, since the prompt and the rebuild come between here and the last use,
    // and the rebuild deletes the item.
    const QString name = selectedNoxItem->name;
    const bool isDirectory = selectedNoxItem->isDirectory;
    const PromptService::Message question{PromptService::Kind::Warning, this, tr("Tessora"),
                                          tr("Warning: Really delete \"") + name + tr("\"?"),
                                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
    if (PromptService::ask(question) != QMessageBox::Yes)
        return;
    // The result needs no check here: a failure has already been reported, and the list is read
    // anew either way.
    deleteOnNox(name, isDirectory);
    selectedNoxItem = nullptr;
    BuildNoxList();
}

void NoxExplorer::onCreateDir()
{
    if (busy)
        return;
    QInputDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Tessora"));
    dialog.setLabelText(QStringLiteral("New Directory Name:"));
    dialog.setTextValue(QString());
    if (PromptService::exec(dialog) != QDialog::Accepted)
        return;
    const QString name = dialog.textValue();
    QByteArray command;
    // A "\" would let the name reach another folder than the one shown.
    if (name.contains(QLatin1Char('\\')) || !NoxListing::commandText("zudiruv_mkdir ", name, command)) {
        tell(tr("Error: Invalid directory name."));
        return;
    }
    // The list is rebuilt only after the unit confirmed the new folder; the create command gets a
    // limit of 4 instead of the 15 used for the folder change before it.
    if (enterShownNoxFolder() && NoxListing::sendAndWaitForOk(command, 4))
        BuildNoxList();
    else
        tell(tr("Communication Error."));
}
