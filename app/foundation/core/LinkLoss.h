// A lost instrument link in words a user understands. The device library reports a link that
// went down mid-operation as the failures of the commands it cut (an unanswered command, a
// calibration time-out, whatever the transport): the main window holds those back until the link
// can be checked, then says once that the connection was lost, or shows them when it was not.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace LinkLoss {

// Whether a device-library message tells of a failed exchange with an open link (no answer, a
// failed command or write, a time-out): a lost link shows as one of these.
bool isExchangeFailure(const QString& libraryMessage);

// What the user reads once when the link is found lost.
QString lostMessage();
// The same as the cause of a run that ended on it, for a line that names what was not done
// ("...: the connection to the instrument was lost.").
QString lostCause();

// The held messages of a link that proved alive: each once, in order, without the line ends and
// stray points the library's command texts leave.
QString heldMessages(const QStringList& libraryMessages);

// Tells the held messages of a link the status check found alive. Their commands failed and then
// went through: the check comes only once no worker uses the link, and a worker whose operation
// failed for them ends with a report of its own naming the first. At the screen a warning box shows
// them; a command-line run writes them to the message log, so that whenever the check comes, before
// or after the run's measurement is stored, they never turn a run that did its work into a failure.
void tellHeldOfLiveLink(const QStringList& libraryMessages, bool commandLineRun);

// Failed exchanges held back while the link was up, until the next status check tells a lost link
// from a plain failure: hold adds one, takeHeld hands them all over and forgets them.
void hold(const QString& libraryMessage);
QStringList takeHeld();
bool holding();

// The main window notes each loss it finds; pages read when the last one was to tell what cut a
// measurement off. Invalid while no link was lost in this program run.
void noteLost();
QDateTime lastLost();

} // namespace LinkLoss
