/*
 * Runs a folder copy on a pool thread while a modal dialog holds the caller. runCopy starts the
 * worker and keeps the dialog running; copyTask does the file work and emits copyFinished, which
 * reaches closeWindow in the window's own thread, where the result is stored and failures are
 * shown.
 */
#include "foundation/CopyWindow.h"

#include "foundation/Progress.h"
#include "foundation/PromptService.h"
#include "foundation/WindowPlacement.h"

#include <QCloseEvent>
#include <QThreadPool>

CopyWindow::CopyWindow(QWidget* parent, const QString& source, const QString& target, bool move, bool backups)
    : QDialog(parent)
    , sourceFolder(source)
    , targetFolder(target)
    , moveFiles(move)
    , removeBackups(backups)
{
    ui.setupUi(this);
    centreOnActiveWindow(this);
    // A window of its own even with a parent: the frameless hint alone would make it a child widget
    // drawn inside the parent.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    progress = std::make_shared<Progress>(ui.progressLine);
    connect(this, &CopyWindow::copyFinished, this, &CopyWindow::closeWindow);
}

CopyWindow::~CopyWindow()
{
    // Without a runCopy call there is no valid future, and wait() needs one.
    if (worker.valid())
        worker.wait();
    progress.reset();
}

int CopyWindow::runCopy()
{
    // A second call starts no second copy.
    if (!worker.valid()) {
        auto done = std::make_shared<std::promise<void>>();
        worker = done->get_future();
        QThreadPool::globalInstance()->start(
            [this, done, source = sourceFolder, target = targetFolder, move = moveFiles, backups = removeBackups] {
                copyTask(source, target, move, backups);
                // Set after copyTask has emitted, so the destructor's wait covers the worker's use
                // of this window.
                done->set_value();
            });
    }
    // Only the worker's report ends the wait; a window hidden from outside comes back.
    int result = Rejected;
    while (!reported)
        result = exec();
    return result;
}

void CopyWindow::copyTask(const QString& source, const QString& target, bool move, bool backups)
{
    const bool copied = transferFolder(source, target, move);
    // Backups are removed even when the copy failed; when removal was not asked for, true keeps
    // the error message away.
    const bool removed = backups ? removeMeasurementBackups(target) : true;
    emit copyFinished(copied, removed);
}

void CopyWindow::closeWindow(bool copied, bool removed)
{
    reported = true;
    dirCopied_ = copied;
    binFilesRemoved_ = removed;
    // Ends exec() without accepting the dialog, so the outcome is read from dirCopied() and
    // binFilesRemoved(), not from runCopy's result.
    hide();
    if (!copied)
        PromptService::critical(parentWidget(), QStringLiteral("Tessora"),
            tr("An error occurred while copying the files from \"%1\" to \"%2\".").arg(sourceFolder, targetFolder));
    if (!removed)
        PromptService::critical(parentWidget(), QStringLiteral("Tessora"),
            tr("An error occurred while removing the temporary files."));
}

void CopyWindow::reject()
{
    if (reported)
        QDialog::reject();
}

void CopyWindow::closeEvent(QCloseEvent* event)
{
    // Until the report, the ignored event leaves the window open.
    if (reported)
        QDialog::closeEvent(event);
    else
        event->ignore();
}
