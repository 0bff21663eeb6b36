#include "foundation/LinkLoss.h"

#include "foundation/Logs.h"
#include "foundation/PromptService.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <utility>

namespace {

QMutex lock;
QDateTime lostAt;
QStringList held;

// The library's number of the message ("0x1203 Error: ..."), 0 without one.
int messageNumber(const QString& message)
{
    static const QRegularExpression number(QStringLiteral("^\\s*0x([0-9A-Fa-f]+)\\b"));
    const QRegularExpressionMatch match = number.match(message);
    return match.hasMatch() ? match.captured(1).toInt(nullptr, 16) : 0;
}

} // namespace

namespace LinkLoss {

bool isExchangeFailure(const QString& libraryMessage)
{
    switch (messageNumber(libraryMessage)) {
    case 0x1201: // no answer
    case 0x1203: // command failed
    case 0x1204: // writing failed
    case 0x1208: // time-out during a calibration
    case 0x1209: // time-out on the link
        return true;
    default: // opening and configuring a link, drivers, missing units: a connection's own reports
        return false;
    }
}

QString lostMessage()
{
    return QCoreApplication::translate("LinkLoss",
        "The connection to the instrument was lost.\nCheck the instrument's cable or network connection and that it "
        "is switched on, then press Connect. What was measured so far is kept.");
}

QString lostCause()
{
    return QCoreApplication::translate("LinkLoss", "the connection to the instrument was lost.");
}

QString heldMessages(const QStringList& libraryMessages)
{
    QStringList shown;
    for (QString message : libraryMessages) {
        // "Command failed: S1\r." names the command with its line end: the end and the point after
        // it are no part of what the user reads.
        message.replace(QRegularExpression(QStringLiteral("[\\r\\n]+\\.?")), QStringLiteral(" "));
        message = message.simplified();
        if (!message.isEmpty() && !shown.contains(message))
            shown << message;
    }
    return shown.join(QLatin1Char('\n'));
}

void tellHeldOfLiveLink(const QStringList& libraryMessages, bool commandLineRun)
{
    const QString told = heldMessages(libraryMessages);
    if (told.isEmpty())
        return;
    if (commandLineRun)
        writeLog(QCoreApplication::translate("LinkLoss", "Commands to the instrument failed and then went through: %1")
                     .arg(QString(told).replace(QLatin1Char('\n'), QLatin1Char(' '))),
                 MessageLogKind);
    else
        PromptService::warning(nullptr, QCoreApplication::translate("Tessora", "Kandrel"), told);
}

void hold(const QString& libraryMessage)
{
    QMutexLocker locker(&lock);
    held << libraryMessage;
}

QStringList takeHeld()
{
    QMutexLocker locker(&lock);
    return std::exchange(held, {});
}

bool holding()
{
    QMutexLocker locker(&lock);
    return !held.isEmpty();
}

void noteLost()
{
    QMutexLocker locker(&lock);
    lostAt = QDateTime::currentDateTime();
}

QDateTime lastLost()
{
    QMutexLocker locker(&lock);
    return lostAt;
}

} // namespace LinkLoss
