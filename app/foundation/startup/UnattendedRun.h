// A command-line run has nobody at the screen: while it lives, every box, file dialog and dialog of
// the program is answered by the run itself, so that no run waits for a person. A box that tells of a
// failure (a warning or a critical box) ends the run with 1 and an ERROR line naming the job and the
// box's text, once the code that asked it, and a worker that raised it, have had their say: an ending
// of their own decided meanwhile keeps its line. A box that carries a run note (a display aid that is
// missing) ends nothing: its note goes once onto a NOTE line. Every box's text goes to the message
// log. GUI thread only.
#pragma once

#include "foundation/PromptService.h"

#include <QSet>
#include <QString>

#include <memory>

class QObject;

class UnattendedRun {
public:
    // The answer a run without a person gives: an information box its OK; a question its default,
    // or No (else Cancel) where the default would lose something (discard, reset, or what the asker
    // marked); a warning or critical box the button that goes no further (No, Cancel, Close), else OK.
    static QMessageBox::StandardButton answerFor(const PromptService::Message& message);
    // Whether nobody at the screen means the run failed: the box warns or tells of an error.
    static bool endsRun(PromptService::Kind kind);

    // Answers for the run of `jobFile` from now on; the earlier answerers come back at the end.
    // Until endOnFailures, a failing box ends nothing: the refusals of the command line end the run
    // with a line of its own (a job it cannot read, a measurement it cannot judge), or the run goes
    // on without what was refused, as it does at the screen.
    explicit UnattendedRun(const QString& jobFile);
    ~UnattendedRun();
    UnattendedRun(const UnattendedRun&) = delete;
    UnattendedRun& operator=(const UnattendedRun&) = delete;

    // From now on a warning or critical box ends the run.
    void endOnFailures();
    // The main loop has returned: boxes asked while the program closes are still answered, but no
    // failure ends anything any more.
    void mainLoopEnded();

private:
    QMessageBox::StandardButton answer(const PromptService::Message& message);

    QString jobFile_;
    // Queued ends go with it.
    std::unique_ptr<QObject> ending_;
    PromptService::Answerer earlier_;
    PromptService::FileAnswerer earlierFiles_;
    PromptService::DialogAnswerer earlierDialogs_;
    // The notes of boxes that end nothing, each said once.
    QSet<QString> noted_;
};
