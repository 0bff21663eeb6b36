/*
 * Runs a terminal page for the instrument. Typed commands and the lines of a command file both go
 * through sendCommand, which echoes the line in the transcript and hands it to the library.
 * Replies come back separately: a timer drains the received bytes, passes them through the
 * receiver, returns the answers it asks for and appends the text. The sending flag keeps typed
 * commands, file sending and closing the page apart; for a file it stays set across many turns of
 * the event loop until finishFile clears it. An application-wide event filter steers typing on the
 * page into the command line.
 */
#include "tools/ToolCommandMode.h"

#include "ui_ToolCommandMode.h"

#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "wizard/WizardSteps.h"

#include "kandrel/devices.h"
#include "kandrel/link.h"
#include "kandrel/measure.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QScrollBar>
#include <QTextBlock>

namespace {

// Bytes taken from the instrument in one tick; the rest waits for the next one.
constexpr int ReadBufferSize = 2000;

// Both weights are set explicitly, so text in the normal format does not inherit the bold of the
// command before it.
QTextCharFormat weightFormat(const QFont& base, bool bold)
{
    QFont font = base;
    font.setBold(bold);
    QTextCharFormat format;
    format.setFont(font);
    return format;
}

} // namespace

ToolCommandMode::ToolCommandMode(ServiceToolLinks toolLinks, QWidget* parent)
    : ToolPage(parent)
    , links(std::move(toolLinks))
    , ui(std::make_unique<Ui::ToolCommandMode>())
{
    ui->setupUi(this);
    // With at most ReadBufferSize bytes taken per tick, 100 ms allows up to 2000 * 10 = 20,000
    // bytes a second; a longer interval lowers that ceiling.
    pollTimer.setInterval(100);
    connect(&pollTimer, &QTimer::timeout, this, &ToolCommandMode::onTimer);
    pollTimer.start();

    ui->buttonHelp->hide();
    connect(ui->buttonClose, &QPushButton::clicked, this, &ToolCommandMode::cancelWizard);
    connect(ui->buttonSendFile, &QPushButton::clicked, this, &ToolCommandMode::sendFileClicked);
    connect(ui->buttonHelp, &QPushButton::clicked, this, &ToolCommandMode::helpClicked);
    ui->commandLine->setFocus();
    connect(ui->commandLine, &QLineEdit::textChanged, this, &ToolCommandMode::commandTextChanged);
    connect(ui->commandLine, &QLineEdit::returnPressed, this, &ToolCommandMode::sendClicked);
    connect(ui->buttonSend, &QPushButton::clicked, this, &ToolCommandMode::sendClicked);
    connect(ui->buttonCopy, &QPushButton::clicked, this, &ToolCommandMode::copyToClipboard);
    connect(ui->cbDevices, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ToolCommandMode::CBDevicesIndexChanged);
    // No textChanged has arrived yet to set the button, so its first state is set by hand.
    ui->buttonSend->setEnabled(false);

    // The member is read here because toolLinks has been moved from. The callable may be unset,
    // which leaves the identification blank.
    const QString identification = links.instrumentIdentification ? links.instrumentIdentification() : QString();
    headerText = tr("Command mode") + QLatin1Char('\n') + identification + QLatin1Char('\n');
    ui->commandListView->setPlainText(headerText);

    ui->cbDevices->hide();
    // Installed on the application because a key press goes to whichever child has the focus, not
    // to this page.
    qApp->installEventFilter(this);
}

ToolCommandMode::~ToolCommandMode()
{
    // The filter and the timer both lead to code that uses ui, so they are stopped before the
    // members are destroyed.
    qApp->removeEventFilter(this);
    pollTimer.stop();
    // The dialog's parent is the window that was active, not this page, so it would outlive the
    // page. The QPointer is null if the dialog is already gone, and deleting null does nothing.
    delete fileProgress.data();
}

void ToolCommandMode::commandTextChanged(const QString& text)
{
    ui->buttonSend->setEnabled(!text.isEmpty());
}

// Reached from both the Return key and the button. The line is disabled while the command goes
// out, which also makes eventFilter leave keys alone.
void ToolCommandMode::sendClicked()
{
    if (sending || ui->commandLine->text().isEmpty())
        return;
    sending = true;
    const QString command = ui->commandLine->text();
    ui->commandLine->setEnabled(false);
    ui->buttonSend->setEnabled(false);
    ui->commandLine->clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The history keeps the text as typed, before it is made into an instrument line. Commands
    // from a file bypass this method and are not recorded.
    history.append(command);
    sendCommand(command);
    ui->commandLine->setEnabled(true);
    QApplication::restoreOverrideCursor();
    // Disabling a widget takes its focus away, so the focus can be given back only after the line
    // is enabled again.
    ui->commandLine->setFocus();
    sending = false;
}

void ToolCommandMode::sendCommand(const QString& command)
{
    const QString line = instrumentCommandLine(command);
    QTextCursor cursor(ui->commandListView->document());
    // A cursor made from the document starts at its beginning; without this move the command would
    // be inserted above the header.
    cursor.movePosition(QTextCursor::End);
    const QTextCharFormat bold = weightFormat(ui->commandLine->font(), true);
    const QTextCharFormat normal = weightFormat(ui->commandLine->font(), false);
    cursor.insertBlock(QTextBlockFormat(), bold);
    cursor.insertText(line, bold);
    cursor.insertBlock(QTextBlockFormat(), normal);
    // The blank gives the new block a character in the normal format, which text inserted after it
    // by onTimer takes over.
    cursor.insertText(QStringLiteral(" "), normal);
    ui->commandListView->setTextCursor(cursor);

    // Characters outside Latin-1 turn into question marks here. The named array keeps the pointer
    // valid during the call, and its closing zero marks the end, since no length is passed.
    const QByteArray bytes = line.toLatin1();
    const int sent = device ? Zudiruv_SendString_d(bytes.constData(), device) : Zudiruv_SendString(bytes.constData());
    if (sent == 0)
        ui->commandListView->append(tr("FAILED"));
}

void ToolCommandMode::onTimer()
{
    // Without a connection callable the instrument counts as connected and is polled.
    if (links.instrumentConnected && !links.instrumentConnected())
        return;
    QByteArray received;
    for (int i = 0; i < ReadBufferSize; ++i) {
        char byte = 0;
        int count = 0;
        const int got = device ? Zudiruv_GetChar_d(&byte, &count, device) : Zudiruv_GetChar(&byte, &count);
        if (got == 0)
            break;
        received.append(byte);
    }
    if (received.isEmpty())
        return;
    // The receiver is a member so that a frame split over two ticks is continued with the next
    // bytes.
    const InstrumentTextReceiver::Output output = receiver.feed(received);
    // Answers go out before the check for empty text, because a frame may need an answer without
    // adding anything to the transcript.
    for (const char answer : output.answers)
        device ? Zudiruv_PutChar_d(answer, device) : Zudiruv_PutChar(answer);
    if (output.text.isEmpty())
        return;
    QTextCursor cursor = ui->commandListView->textCursor();
    // The user may have clicked or selected elsewhere in the transcript; insertPlainText writes at
    // the cursor and would replace a selection.
    cursor.movePosition(QTextCursor::End);
    ui->commandListView->setTextCursor(cursor);
    ui->commandListView->insertPlainText(output.text);
    ui->commandListView->ensureCursorVisible();
}

void ToolCommandMode::sendFileClicked()
{
    if (sending)
        return;
    const QString path = PromptService::getOpenFileName(
        {nullptr, tr("Load commands file..."), Utils::GetDataFolder(), tr("All files (*.*)"), PromptService::FileDialog::Open});
    // The path is empty when the dialog is cancelled; isFile also turns away folders and names
    // that do not exist.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    sending = true;
    ui->commandLine->setEnabled(false);
    ui->buttonSend->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);

    // Minimum and maximum both 0 give a busy bar, as the number of lines is not known beforehand.
    fileProgress = new QProgressDialog(tr("Sending command file"), tr("Cancel"), 0, 0, QApplication::activeWindow());
    fileProgress->setWindowModality(Qt::WindowModal);
    fileProgress->setMinimumDuration(0);
    // Shown at once because sendNextFileLine takes a hidden dialog for a cancelled one.
    fileProgress->show();

    commandFile = std::make_unique<QFile>(path);
    if (!commandFile->open(QIODevice::ReadOnly)) {
        finishFile(true);
        return;
    }
    // One line per turn of the event loop: Cancel is seen between lines and the transcript grows.
    QTimer::singleShot(0, this, &ToolCommandMode::sendNextFileLine);
}

void ToolCommandMode::sendNextFileLine()
{
    // finishFile drops the file, so a call that arrives after it has nothing to do.
    if (!commandFile)
        return;
    if (!fileProgress || !fileProgress->isVisible()) {
        finishFile(false);
        return;
    }
    // readLine keeps the line end, so a blank line reads as "\n" and is still sent. An empty
    // result therefore means the end of the file or an error, which error() tells apart.
    const QByteArray line = commandFile->readLine();
    if (line.isEmpty()) {
        if (commandFile->error() != QFileDevice::NoError) {
            writeLog(QStringLiteral("Error: send file for ToolCommandMode failed."), ErrorLogKind);
            finishFile(true);
        } else {
            finishFile(false);
        }
        return;
    }
    // The file is read as UTF-8 but sent as Latin-1: the two bytes C3 A9 become one character and
    // leave as the single byte E9.
    if (!isCommandFileComment(line))
        sendCommand(QString::fromUtf8(line));
    QTimer::singleShot(0, this, &ToolCommandMode::sendNextFileLine);
}

// Ends a file transfer on every path: open failure, read error, cancel and end of file. The file's
// and the dialog's states are taken first, since resetting and hiding destroy them. A file that
// opened and did not fail counts as finished if the dialog was still visible, otherwise as
// cancelled.
void ToolCommandMode::finishFile(bool failed)
{
    const bool opened = commandFile && commandFile->isOpen();
    commandFile.reset();
    const bool stillVisible = fileProgress && fileProgress->isVisible();
    if (fileProgress) {
        fileProgress->hide();
        fileProgress->deleteLater();
    }
    ui->commandLine->setEnabled(true);
    QApplication::restoreOverrideCursor();
    ui->commandLine->setFocus();
    if (!opened || failed)
        PromptService::warning(nullptr, tr("Tessora"), tr("Failed sending command file"));
    else if (stillVisible)
        PromptService::information(nullptr, tr("Tessora"), tr("Finished sending command file"));
    else
        PromptService::information(nullptr, tr("Tessora"), tr("Sending command file cancelled"));
    // Cleared after the message box closes, so a new send or closing the page is refused while the
    // box runs its event loop.
    sending = false;
}

void ToolCommandMode::keyPressed(QObject* source, int key)
{
    if (!ui->commandLine->hasFocus() || source != ui->commandLine)
        return;
    if (key == 2) {
        // Set even when empty, so stepping past the newest entry clears the line. Up differs: a
        // null entry leaves the typed text as it is.
        ui->commandLine->setText(history.down());
    } else if (key == 1) {
        const QString entry = history.up();
        if (!entry.isNull())
            ui->commandLine->setText(entry);
    }
}

bool ToolCommandMode::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // Only keys meant for this page: other windows (file dialogs, message boxes) keep theirs.
    auto* receiver = qobject_cast<QWidget*>(watched);
    if (!receiver || (receiver != this && !isAncestorOf(receiver)))
        return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    switch (keyEvent->key()) {
    case Qt::Key_Up:
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Down:
        return false;
    default:
        break;
    }
    // Control alone passes through, which keeps shortcuts such as copy working; Control with Shift
    // does not match this comparison.
    if (keyEvent->modifiers() == Qt::ControlModifier)
        return false;
    if (!ui->commandLine->isEnabled())
        return false; // a command runs: the page's buttons keep their keys
    ui->commandLine->setFocus();
    const QString text = keyEvent->text();
    // The position is saved because setText moves the cursor to the end. With "abc" and the cursor
    // at 2, typing X gives "abXc" and the cursor goes to 3.
    const int position = ui->commandLine->cursorPosition();
    QString line = ui->commandLine->text();
    line.insert(position, text);
    ui->commandLine->setText(line);
    // Keys without text (Shift, function keys) leave the cursor where it was.
    ui->commandLine->setCursorPosition(position + int(text.size()));
    // The key has already been inserted; letting it through would enter it a second time when the
    // command line has the focus.
    return true;
}

void ToolCommandMode::copyToClipboard()
{
    QString text = ui->commandListView->toPlainText();
    // The header is cut off only while it still opens the transcript, so the clipboard gets just
    // the exchange with the instrument.
    if (text.startsWith(headerText))
        text.remove(0, headerText.size());
    QGuiApplication::clipboard()->setText(text);
}

// Item data that is a plain number selects a TCP device by index; anything else is looked up as a
// USB device by the item's text. The digit test is needed because toUInt also accepts "+3". Index
// -1, sent when the box has no selection, keeps the current device.
void ToolCommandMode::CBDevicesIndexChanged(int index)
{
    if (index < 0)
        return;
    const QString data = ui->cbDevices->itemData(index).toString();
    bool number = false;
    const uint tcpIndex = data.toUInt(&number);
    if (number && !data.isEmpty() && data.at(0).isDigit())
        device = Zudiruv_Get_TCPDeviceByIndex_d(static_cast<int>(tcpIndex));
    else
        device = Zudiruv_Get_USBDeviceByDescription_d(ui->cbDevices->itemText(index).toLatin1().constData());
}

// Returns false and emits nothing while a send is running, so the page stays open until the
// transfer has ended.
bool ToolCommandMode::cancelWizard()
{
    if (sending)
        return false;
    emit cancelPressed();
    return true;
}
