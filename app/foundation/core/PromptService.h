// The one way the program's algorithms ask the user something or tell them something: message
// boxes and file dialogs. Tests install an answerer, so nothing blocks a headless run.
#pragma once

#include <QMap>
#include <QMessageBox>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace PromptService {

enum class Kind { Information, Warning, Critical, Question };

struct Message {
    Kind kind;
    QWidget* parent;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
    // Shown behind the box's "Show Details..." button when not empty.
    QString detail = {};
    // The default button discards or overwrites something (or starts what cannot be taken back): a
    // run without anybody at the screen answers No or Cancel instead.
    bool defaultLoses = false;
    // Set for a box about something only what the screen shows needs (a display aid that is
    // missing): a run without anybody at the screen does not fail for it, but notes this text once.
    QString runNote = {};
};

// Answers a message with the button the user pressed.
using Answerer = std::function<QMessageBox::StandardButton(const Message&)>;

// Replaces the answerer (an empty one restores the modal message boxes); returns the earlier one.
Answerer setAnswerer(Answerer answerer);

// Shows the message modally (or hands it to the installed answerer) and returns the button.
QMessageBox::StandardButton ask(const Message& message);

// The same with some standard buttons shown under texts of their own (for example Save shown as
// "Save as..."); an answerer sees the standard buttons.
using ButtonTexts = QMap<QMessageBox::StandardButton, QString>;
QMessageBox::StandardButton ask(const Message& message, const ButtonTexts& texts);

// Keeps the text of the last message asked on the GUI thread while it lives: what a page told the
// user when it refused, which a command-line run repeats on its ERROR line. Witnesses nest; the
// innermost one hears.
class Witness {
public:
    Witness();
    ~Witness();
    Witness(const Witness&) = delete;
    Witness& operator=(const Witness&) = delete;
    // Empty when nothing was asked.
    QString lastText() const { return last; }

private:
    friend QMessageBox::StandardButton ask(const Message&, const ButtonTexts&);
    Witness* outer;
    QString last;
};

QMessageBox::StandardButton warning(QWidget* parent, const QString& title, const QString& text);
QMessageBox::StandardButton critical(QWidget* parent, const QString& title, const QString& text);
QMessageBox::StandardButton information(QWidget* parent, const QString& title, const QString& text);

// File dialogs. An empty answer means the user cancelled.
enum class FileDialog { Save, Open, Directory };
struct FileRequest {
    QWidget* parent;
    QString caption;
    QString folder;
    QString filter;
    FileDialog dialog = FileDialog::Save;
};
using FileAnswerer = std::function<QString(const FileRequest&)>;
FileAnswerer setFileAnswerer(FileAnswerer answerer);
QString getSaveFileName(const FileRequest& request);
QString getOpenFileName(const FileRequest& request);
// A folder (shown with folders only); the request's filter is not used.
QString getExistingDirectory(const FileRequest& request);

// Modal dialogs of the program's own (for example the delete choice of a unit job). An answerer
// may set the dialog's controls and returns its result (QDialog::Accepted or Rejected).
using DialogAnswerer = std::function<int(QDialog&)>;
DialogAnswerer setDialogAnswerer(DialogAnswerer answerer);
int exec(QDialog& dialog);

} // namespace PromptService
