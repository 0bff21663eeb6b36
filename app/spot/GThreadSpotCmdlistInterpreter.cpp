/*
 * Interprets the command list on the worker thread: run() passes the lines one by one to
 * interpretCommand, which talks to the device directly or through moveTo and measureHere. Two
 * things carry over between lines: the pending object name, which the next successful measurement
 * uses up, and whether the offset origin has been applied. The page sets the commands before the
 * start and reads state and errorText after the end; the mutex, condition and holdFinish are
 * shared with it while the run goes on.
 */
#include "spot/GThreadSpotCmdlistInterpreter.h"

#include "wizard/InstrumentParking.h"

#include <QMutexLocker>
#include <QRegularExpression>

namespace {

// Counted in QString units: a name of 16 passes, one of 17 fails the line.
constexpr int kObjectNameLimit = 16;

QString outOfRange(const QString& x, const QString& y)
{
    return GThreadSpotCmdlistInterpreter::tr("Could not move target to position %1,%2. Position is out of range.")
        .arg(x, y);
}

} // namespace

GThreadSpotCmdlistInterpreter::GThreadSpotCmdlistInterpreter(SpotDeviceCalls& device)
    : device(device)
{
    qRegisterMetaType<SpotReading>("SpotReading");
}

void GThreadSpotCmdlistInterpreter::run()
{
    const QStringList lines = commands;
    originSet = false;
    pendingObjectName.clear();
    state = Running;
    errorText.clear();

    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (!line.startsWith(QLatin1Char(';'))) {
            // The index counts from 0, while the error texts below count from 1: index 0 is
            // "Command 1".
            emit executingCommand(i);
            QString error;
            const int result = interpretCommand(line, error);
            if (result == NotRecognised) {
                errorText = tr("Command %1 '%2' can not be interpreted.").arg(i + 1).arg(line);
                state = Error;
                break;
            }
            if (result == Failed) {
                errorText = error.isEmpty() ? tr("Execution of command %1 '%2' failed.").arg(i + 1).arg(line)
                                            : tr("Execution of command %1 '%2' failed: %3").arg(i + 1).arg(line, error);
                state = Error;
                break;
            }
        }
        // Checked between lines only, so a command already under way is completed first.
        if (isInterruptionRequested()) {
            // The user has answered the cancel question already: no need to wait for it.
            state = Interrupted;
            return;
        }
    }

    // The wait releases the mutex, so the page can clear holdFinish under it and wake this thread;
    // the loop tests the flag again after each wake-up. An interruption requested during the hold
    // still turns a completed run into Interrupted, but an Error stays an Error.
    QMutexLocker lock(&mutex);
    while (holdFinish)
        finishCondition.wait(&mutex);
    if (state != Error)
        state = isInterruptionRequested() ? Interrupted : Finished;
}

int GThreadSpotCmdlistInterpreter::interpretCommand(const QString& line, QString& error)
{
    // One sign or one blank may stand before each number: "PA10,20" and "PR-5,+3" match, while "PR
    // -5,3" has both and is not recognised.
    static const QRegularExpression position(QStringLiteral("^P(A|R)([\\-\\+\\ ]?\\d+),([\\-\\+\\ ]?\\d+)$"));
    static const QRegularExpression objectName(QStringLiteral("^OBJECT_NAME=(.+)$"));

    if (line == QLatin1String("M"))
        return measureHere();
    if (line == QLatin1String("UP")) {
        const int sent = device.sendCommand("U\r");
        setHeadLowered(false);
        return sent ? Done : Failed;
    }
    if (line == QLatin1String("DOWN")) {
        const int sent = device.sendCommand("D\r");
        setHeadLowered(true);
        return sent ? Done : Failed;
    }
    if (line.startsWith(QLatin1Char(';')))
        return Done;
    if (line == QLatin1String("CAL"))
        return device.calibrate() ? Done : Failed;
    if (line == QLatin1String("CAL_ACTUALPOSITION"))
        return device.calibrateOnActualPosition() ? Done : Failed;
    // Tested by prefix, so that "OBJECT_NAME" without a value gets its own message instead of
    // counting as an unknown command.
    if (line.startsWith(QLatin1String("OBJECT_NAME"))) {
        const QRegularExpressionMatch match = objectName.match(line);
        if (!match.hasMatch()) {
            error = tr("Object name is misssing.");
            return Failed;
        }
        const QString name = match.captured(1);
        if (name.size() > kObjectNameLimit) {
            pendingObjectName.clear();
            error = tr("Object name is limited to 16 characters.");
            return Failed;
        }
        pendingObjectName = name;
        return Done;
    }
    const QRegularExpressionMatch match = position.match(line);
    if (match.hasMatch()) {
        // A blank before the digits is allowed ("PA 10, 20").
        bool firstOk = false;
        bool secondOk = false;
        const int first = match.captured(2).trimmed().toInt(&firstOk);
        const int second = match.captured(3).trimmed().toInt(&secondOk);
        if (!firstOk || !secondOk) {
            // More digits than a position can have: out of range, never a move to 0.
            error = outOfRange(match.captured(2).trimmed(), match.captured(3).trimmed());
            return Failed;
        }
        return moveTo(match.captured(1) == QLatin1String("A"), first, second, error);
    }
    return NotRecognised;
}

int GThreadSpotCmdlistInterpreter::measureHere()
{
    // The offset is taken off again, so a spot reached with "PA10,20" is reported as 10,20
    // whatever the offset is.
    const int x = device.xpos() - device.offsetX();
    const int y = device.ypos() - device.offsetY();
    if (!device.sendCommand("GC5\r"))
        return Failed;
    device.enableEvents(0);
    const int measured = device.measure(1);
    // Switched on again before the result is checked, so a failed measurement does not leave
    // events off.
    device.enableEvents(1);
    if (measured != 1)
        return Failed;
    emit newMeasurement(x, y, pendingObjectName, device.takeReading());
    pendingObjectName.clear();
    return Done;
}

// Works out the absolute table position and sends the table there. With offsets 5,5, "PA10,20"
// goes to 15,25. With the table at 100,100, "PR10,0" goes to 115,105 as the first positioning of a
// run and to 110,100 after an earlier one.
int GThreadSpotCmdlistInterpreter::moveTo(bool absolute, int first, int second, QString& error)
{
    const int maxX = device.maxX();
    const int maxY = device.maxY();
    const int offsetX = device.offsetX();
    const int offsetY = device.offsetY();
    // Wide enough that an offset added to a number near the limit cannot wrap into the range.
    qint64 x = first;
    qint64 y = second;
    if (absolute) {
        originSet = true;
        if (x < 0 || x >= maxX || y < 0 || y >= maxY) {
            error = outOfRange(QString::number(x), QString::number(y));
            return Failed;
        }
        x += offsetX;
        y += offsetY;
    } else {
        if (!originSet) {
            // The first positioning of a run starts from the offset origin.
            x += offsetX;
            y += offsetY;
            originSet = true;
        }
        x += device.xpos();
        y += device.ypos();
        // The range is half open: with maxX 300, 299 is accepted and 300 refused.
        if (x < 0 || x >= maxX || y < 0 || y >= maxY) {
            error = outOfRange(QString::number(x), QString::number(y));
            return Failed;
        }
    }
    emit positionChanged(int(x), int(y));
    return device.moveAbsolute(int(x), int(y)) ? Done : Failed;
}
