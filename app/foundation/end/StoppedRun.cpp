#include "foundation/StoppedRun.h"

#include "foundation/ProgramEnd.h"

#include <csignal>

namespace StoppedRun {

QString causeOf(int signal)
{
    switch (signal) {
    case SIGTERM: return QStringLiteral("SIGTERM");
    case SIGINT: return QStringLiteral("SIGINT");
    // A terminal or a desktop session that closes hangs up on its programs.
    case SIGHUP: return QStringLiteral("the session's end (SIGHUP)");
    default: return QStringLiteral("signal %1").arg(signal);
    }
}

Ending endingFor(int signal, bool commandLineRun, bool endDecided)
{
    // A decided end (a success, or a failure with its own line) is what the run did: the later
    // signal only hurries it, and ProgramEnd keeps the first code anyway.
    if (!commandLineRun || endDecided)
        return {};
    return {1, ("ERROR\tThe run was stopped by " + causeOf(signal) + " before it finished.\n").toLocal8Bit()};
}

void end(int signal, bool commandLineRun)
{
    // A run whose work is done (its measurement stored) ends as it would have at its own end.
    if (const std::optional<int> settled = ProgramEnd::settledCode()) {
        ProgramEnd::end(*settled);
        return;
    }
    const Ending ending = endingFor(signal, commandLineRun, ProgramEnd::decided());
    ProgramEnd::end(ending.exitCode, ending.outputLine);
}

} // namespace StoppedRun
