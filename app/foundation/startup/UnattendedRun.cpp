#include "foundation/UnattendedRun.h"

#include "foundation/ErrorLine.h"
#include "foundation/InstrumentUse.h"
#include "foundation/Logs.h"
#include "foundation/ProgramEnd.h"
#include "foundation/RunNote.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QMetaEnum>
#include <QObject>

#include <initializer_list>

namespace {

using Button = QMessageBox::StandardButton;
using PromptService::Kind;
using PromptService::Message;

// The buttons that leave things as they are, the most plainly refusing first.
constexpr std::initializer_list<Button> GoingNoFurther = {QMessageBox::No, QMessageBox::Cancel, QMessageBox::Close,
                                                         QMessageBox::Abort};

Button firstOffered(const Message& message, std::initializer_list<Button> buttons)
{
    for (const Button button : buttons)
        if (message.buttons.testFlag(button))
            return button;
    return QMessageBox::NoButton;
}

bool defaultLoses(const Message& message)
{
    const Button given = message.defaultButton;
    return message.defaultLoses || given == QMessageBox::Discard || given == QMessageBox::Reset
        || given == QMessageBox::RestoreDefaults;
}

Button defaultOrElse(const Message& message, Button fallback)
{
    if (message.defaultButton != QMessageBox::NoButton && message.buttons.testFlag(message.defaultButton))
        return message.defaultButton;
    return fallback;
}

QString buttonName(Button button)
{
    const QMetaObject& box = QMessageBox::staticMetaObject;
    const int buttons = box.indexOfEnumerator("StandardButtons");
    const char* key = buttons < 0 ? nullptr : box.enumerator(buttons).valueToKey(button);
    return QString::fromLatin1(key ? key : "no button");
}

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Information: return QStringLiteral("information");
    case Kind::Warning: return QStringLiteral("warning");
    case Kind::Critical: return QStringLiteral("critical");
    case Kind::Question: return QStringLiteral("question");
    }
    return {};
}

QString tr(const char* text) { return QCoreApplication::translate("UnattendedRun", text); }

} // namespace

QMessageBox::StandardButton UnattendedRun::answerFor(const Message& message)
{
    const Button refusing = firstOffered(message, GoingNoFurther);
    switch (message.kind) {
    case Kind::Information:
        if (message.buttons.testFlag(QMessageBox::Ok))
            return QMessageBox::Ok;
        return defaultLoses(message) && refusing != QMessageBox::NoButton ? refusing : defaultOrElse(message, refusing);
    case Kind::Question:
        if (defaultLoses(message) && refusing != QMessageBox::NoButton)
            return refusing;
        return defaultOrElse(message, refusing);
    case Kind::Warning:
    case Kind::Critical:
        break;
    }
    if (refusing != QMessageBox::NoButton)
        return refusing;
    if (message.buttons.testFlag(QMessageBox::Ok))
        return QMessageBox::Ok;
    return defaultOrElse(message, QMessageBox::NoButton);
}

bool UnattendedRun::endsRun(Kind kind)
{
    return kind == Kind::Warning || kind == Kind::Critical;
}

UnattendedRun::UnattendedRun(const QString& jobFile)
    : jobFile_(QDir::toNativeSeparators(jobFile))
{
    ProgramEnd::beginRun();
    earlier_ = PromptService::setAnswerer([this](const Message& message) { return answer(message); });
    earlierFiles_ = PromptService::setFileAnswerer([](const PromptService::FileRequest& request) {
        writeLog(QStringLiteral("The command-line run cancelled the file dialog \"%1\".").arg(request.caption),
                 MessageLogKind);
        return QString();
    });
    earlierDialogs_ = PromptService::setDialogAnswerer([](QDialog& dialog) {
        writeLog(QStringLiteral("The command-line run closed the dialog \"%1\" unanswered.").arg(dialog.windowTitle()),
                 MessageLogKind);
        return int(QDialog::Rejected);
    });
}

UnattendedRun::~UnattendedRun()
{
    PromptService::setAnswerer(std::move(earlier_));
    PromptService::setFileAnswerer(std::move(earlierFiles_));
    PromptService::setDialogAnswerer(std::move(earlierDialogs_));
}

void UnattendedRun::endOnFailures()
{
    ending_ = std::make_unique<QObject>();
}

void UnattendedRun::mainLoopEnded()
{
    ending_.reset();
}

QMessageBox::StandardButton UnattendedRun::answer(const Message& message)
{
    const Button given = answerFor(message);
    writeLog(QStringLiteral("The command-line run answered the %1 box \"%2\" with %3: %4")
                 .arg(kindName(message.kind), message.title, buttonName(given), oneLogLine(message.text)),
             MessageLogKind);
    if (!message.runNote.isEmpty()) {
        // Nothing the run measures or stores depends on it: said once, however often it is asked.
        if (!noted_.contains(message.runNote)) {
            noted_.insert(message.runNote);
            writeRunNote(message.runNote);
        }
        return given;
    }
    if (!endsRun(message.kind) || !ending_)
        return given;
    const QString failure = jobFile_.isEmpty() ? tr("The target identification: %1").arg(message.text)
                                               : tr("The job %1: %2").arg(jobFile_, message.text);
    const QByteArray line = ErrorLine::of(failure);
    // Noted now, so that a success the asking code reports at once is none; ended once that code
    // has returned, so that an ending of its own, which says more, is decided first.
    ProgramEnd::noteFailure(line);
    // A worker whose warning this was reports its own failure, naming the warning, or the lost link,
    // as it ends: that report is queued before the worker counts as ended, and is handled before this
    // end, however long the worker takes. A worker that waits for a person at the unit does not
    // count: its page cancels it as the run ends.
    QObject* ending = ending_.get();
    InstrumentUse::whenWorkersEnded(ending, [ending] {
        QMetaObject::invokeMethod(ending, [] { ProgramEnd::endNotedFailure(); }, Qt::QueuedConnection);
    });
    return given;
}
