/*
 * Runs a folder synchronisation in the device library and shows its progress in the dialog.
 * syncPressed brings the typed root into the library's form, checks its length and makes the
 * blocking call; the library's callback finds the dialog through runningDialog and emits its
 * signals, which end in progressSet and fileSet. That pointer also serves as the lock: while it is
 * set, no dialog starts a second run. It must be set before the library call and cleared after it.
 */
#include "tools/ToolSyncNox.h"

#include "ui_ToolSyncNox.h"

#include "foundation/PromptService.h"
#include "foundation/Utils.h"

#include "kandrel/files.h"

#include <QFile>
#include <QPointer>

namespace {

// The dialog whose synchronisation runs: its progress goes there, whichever dialog opened last.
QPointer<ToolSyncNox> runningDialog;

} // namespace

// Reports that arrive with no running dialog are dropped; the QPointer also turns null when its
// dialog is destroyed. A null text becomes an empty name, which fileSet ignores.
void syncProgressCallback(int progress, const char* text)
{
    if (!runningDialog)
        return;
    emit runningDialog->progressChanged(progress);
    emit runningDialog->fileChanged(QString::fromUtf8(text ? text : ""));
}

ToolSyncNox::ToolSyncNox(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::ToolSyncNox>())
{
    ui->setupUi(this);
    connect(ui->pushButtonBrowse, &QPushButton::clicked, this, &ToolSyncNox::browsePressed);
    connect(ui->pushButtonSync, &QPushButton::clicked, this, &ToolSyncNox::syncPressed);
    connect(this, &ToolSyncNox::progressChanged, this, &ToolSyncNox::progressSet);
    connect(this, &ToolSyncNox::fileChanged, this, &ToolSyncNox::fileSet);
    ui->progressBar->setRange(0, 100);
    ui->progressBar->hide();
    ui->labelFileName->hide();
}

ToolSyncNox::~ToolSyncNox() = default;

QString ToolSyncNox::libraryRoot(const QString& typed)
{
    if (typed.isEmpty())
        return QString();
    QString root = typed;
    // Stopping at one character keeps the file system root: "/" stays "/", while "/data//" is cut
    // to "/data" and becomes "/data/" below.
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return root;
}

void ToolSyncNox::browsePressed()
{
    const QString folder = PromptService::getExistingDirectory(
        {nullptr, tr("Select Root Directory ..."), Utils::GetDataFolder(), QString(), PromptService::FileDialog::Directory});
    if (!folder.isEmpty())
        ui->lineEditDirectoryPath->setText(folder);
}

void ToolSyncNox::syncPressed()
{
    const QString root = libraryRoot(ui->lineEditDirectoryPath->text());
    if (root.isEmpty() || runningDialog)
        return;
    const QByteArray bytes = QFile::encodeName(root);
    // The limit counts encoded bytes, the final slash and the terminator. 299 bytes with the slash
    // just fit in 300; without the slash that leaves the 298 named in the message.
    if (bytes.size() + 1 > RootFieldSize) {
        PromptService::information(this, tr("Tessora"),
                                   tr("The root directory's path is too long. Please choose a folder whose path has "
                                      "at most %1 characters.")
                                       .arg(RootFieldSize - 2));
        return;
    }
    ui->progressBar->show();
    ui->labelFileName->show();
    ui->progressBar->setValue(0);
    ui->labelFileName->clear();
    runningDialog = this;
    // The byte array must outlive this call, as both arguments point into it. The call returns
    // when the run is over, so the widgets can be hidden right after it.
    Zudiruv_SynchFolder(bytes.constData(), bytes.constData(), &syncProgressCallback);
    runningDialog = nullptr;
    ui->progressBar->hide();
    ui->labelFileName->hide();
}

void ToolSyncNox::progressSet(int progress)
{
    ui->progressBar->setValue(progress);
}

void ToolSyncNox::fileSet(const QString& filename)
{
    // The block reports of a file being sent carry only a line end: the file stays named meanwhile.
    if (filename.trimmed().isEmpty())
        return;
    ui->labelFileName->setText(filename);
    // The run holds the event loop: the label gets its new width now, not after the run.
    ui->verticalLayout->invalidate();
    // Activating the layout applies the new geometry at once instead of waiting for a posted
    // layout event.
    ui->verticalLayout->activate();
}
