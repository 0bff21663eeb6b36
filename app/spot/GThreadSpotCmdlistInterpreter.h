// Runs a spot job's command list in its own thread: positions the table, lowers and raises the
// head, calibrates, names and measures spots, line by line, until the last line, the first line it
// cannot interpret or execute, or an interruption. The measuring page asks the user about a cancel
// while the run goes on; holdFinish keeps the run from settling its end state meanwhile. Like every
// worker it keeps the status check off the link while it runs.
#pragma once

#include "spot/SpotDeviceCalls.h"

#include "foundation/GThread.h"

#include <QMutex>
#include <QStringList>
#include <QWaitCondition>

class GThreadSpotCmdlistInterpreter : public GThread {
    Q_OBJECT

public:
    enum Result { NotRecognised = 0, Failed = 1, Done = 2 };
    enum State { Running = 0, Finished = 1, Interrupted = 2, Error = 3 };

    explicit GThreadSpotCmdlistInterpreter(SpotDeviceCalls& device = deviceLibrarySpotCalls());

    // One line, exactly as written (nothing is trimmed); `error` gets the line's own message.
    int interpretCommand(const QString& line, QString& error);

    // Set by the page before a run.
    QStringList commands;

    // Shared with the page's cancel question.
    QMutex mutex;
    QWaitCondition finishCondition;
    bool holdFinish = false;

    // Read by the page after finished().
    int state = Running;
    QString errorText;

signals:
    // X and Y relative to the table's position offset, the object name, and the reading taken.
    void newMeasurement(int x, int y, QString name, SpotReading reading);
    // The absolute table position the next move goes to.
    void positionChanged(int x, int y);
    void executingCommand(int index);

protected:
    void run() override;

private:
    int measureHere();
    int moveTo(bool absolute, int first, int second, QString& error);

    SpotDeviceCalls& device;
    bool originSet = false;
    QString pendingObjectName;
};
