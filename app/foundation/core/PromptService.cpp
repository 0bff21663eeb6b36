/*
 * Sends each question either to an installed answerer or to a modal Qt box or dialog. Each way
 * copies its answerer under one mutex and calls it after the release. Once termination is
 * requested nothing new is opened and the caller gets NoButton, an empty name or Rejected; ask and
 * exec also replace an answer that arrives after the request. Witnesses form a chain through
 * Heard, and ask writes its text into the innermost.
 */
#include "foundation/PromptService.h"

#include "foundation/ShutdownSignals.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMutex>
#include <QThread>

namespace PromptService {
namespace {

QMutex Lock;
Answerer Installed;
// The innermost witness; GUI thread only.
Witness* Heard = nullptr;
FileAnswerer InstalledFiles;
DialogAnswerer InstalledDialogs;

QMessageBox::Icon iconOf(Kind kind)
{
    switch (kind) {
    case Kind::Information: return QMessageBox::Information;
    case Kind::Warning: return QMessageBox::Warning;
    case Kind::Critical: return QMessageBox::Critical;
    case Kind::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton showBox(const Message& message, const ButtonTexts& texts)
{
    QMessageBox box(iconOf(message.kind), message.title, message.text, message.buttons, message.parent);
    box.setDefaultButton(message.defaultButton);
    if (!message.detail.isEmpty())
        box.setDetailedText(message.detail);
    // A text for a button the message did not ask for finds no button and is skipped.
    for (auto it = texts.begin(); it != texts.end(); ++it)
        if (QAbstractButton* button = box.button(it.key()))
            button->setText(it.value());
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QMessageBox::StandardButton single(Kind kind, QWidget* parent, const QString& title, const QString& text)
{
    return ask({kind, parent, title, text, QMessageBox::Ok, QMessageBox::Ok});
}

QString askForFile(FileRequest request, FileDialog dialog)
{
    if (terminationRequested())
        return {};
    request.dialog = dialog;
    FileAnswerer answerer;
    {
        QMutexLocker locker(&Lock);
        answerer = InstalledFiles;
    }
    if (answerer)
        return answerer(request);
    switch (dialog) {
    case FileDialog::Open:
        return QFileDialog::getOpenFileName(request.parent, request.caption, request.folder, request.filter);
    case FileDialog::Directory:
        return QFileDialog::getExistingDirectory(request.parent, request.caption, request.folder, QFileDialog::ShowDirsOnly);
    case FileDialog::Save:
        break;
    }
    return QFileDialog::getSaveFileName(request.parent, request.caption, request.folder, request.filter);
}

} // namespace

Witness::Witness()
    : outer(Heard)
{
    // Witnesses must go in the reverse order of their making, as nested scopes do: with A then B,
    // ending B puts A back, while ending A first would let B later put back a pointer to the gone
    // A.
    Heard = this;
}

Witness::~Witness()
{
    Heard = outer;
}

Answerer setAnswerer(Answerer answerer)
{
    QMutexLocker locker(&Lock);
    // After the swap the parameter holds the earlier answerer, which the caller can install again
    // later.
    std::swap(Installed, answerer);
    return answerer;
}

QMessageBox::StandardButton ask(const Message& message)
{
    return ask(message, {});
}

QMessageBox::StandardButton ask(const Message& message, const ButtonTexts& texts)
{
    // The session ends: nobody is there to answer, and a box open now was closed unanswered.
    if (terminationRequested())
        return QMessageBox::NoButton;
    // Noted before the answerer or the box is called, so the text is kept whoever answers; a
    // message asked in another thread is not noted.
    if (Heard && QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        Heard->last = message.text;
    Answerer answerer;
    {
        QMutexLocker locker(&Lock);
        answerer = Installed;
    }
    // Called without the lock, so an answerer may itself ask or install another; QMutex is not
    // recursive and would block. The button texts go only to the box.
    const auto answer = answerer ? answerer(message) : showBox(message, texts);
    // A box closed by the ending session may report a button nobody pressed, so its answer is
    // dropped.
    return terminationRequested() ? QMessageBox::NoButton : answer;
}


FileAnswerer setFileAnswerer(FileAnswerer answerer)
{
    QMutexLocker locker(&Lock);
    std::swap(InstalledFiles, answerer);
    return answerer;
}

QString getSaveFileName(const FileRequest& request)
{
    return askForFile(request, FileDialog::Save);
}

QString getOpenFileName(const FileRequest& request)
{
    return askForFile(request, FileDialog::Open);
}

QString getExistingDirectory(const FileRequest& request)
{
    return askForFile(request, FileDialog::Directory);
}

DialogAnswerer setDialogAnswerer(DialogAnswerer answerer)
{
    QMutexLocker locker(&Lock);
    std::swap(InstalledDialogs, answerer);
    return answerer;
}

int exec(QDialog& dialog)
{
    DialogAnswerer answerer;
    {
        QMutexLocker locker(&Lock);
        answerer = InstalledDialogs;
    }
    if (terminationRequested())
        return QDialog::Rejected;
    // An answerer gets the dialog itself, and its result is dropped like the dialog's own when
    // termination was requested meanwhile.
    const int result = answerer ? answerer(dialog) : dialog.exec();
    return terminationRequested() ? int(QDialog::Rejected) : result;
}

QMessageBox::StandardButton warning(QWidget* parent, const QString& title, const QString& text)
{
    return single(Kind::Warning, parent, title, text);
}

QMessageBox::StandardButton critical(QWidget* parent, const QString& title, const QString& text)
{
    return single(Kind::Critical, parent, title, text);
}

QMessageBox::StandardButton information(QWidget* parent, const QString& title, const QString& text)
{
    return single(Kind::Information, parent, title, text);
}

} // namespace PromptService
