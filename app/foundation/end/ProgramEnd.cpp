#include "foundation/ProgramEnd.h"

#include <QCoreApplication>

#include <cstdio>
#include <optional>

namespace ProgramEnd {
namespace {

// Decided and honoured on the GUI thread only.
std::optional<int> DecidedCode;
std::optional<int> SettledCode;
std::optional<QByteArray> NotedFailure;
// The main loop has returned: the run's line is written, and what ends while the program closes (a
// worker giving up) says nothing more.
bool LoopReturned = false;

} // namespace

void end(int exitCode, const QByteArray& givenLine)
{
    QByteArray outputLine = givenLine;
    if (exitCode == 0 && NotedFailure) {
        exitCode = 1;
        outputLine = *NotedFailure;
    }
    if (!DecidedCode) {
        DecidedCode = exitCode;
        if (!outputLine.isEmpty() && !LoopReturned) {
            std::fwrite(outputLine.constData(), 1, static_cast<size_t>(outputLine.size()), stdout);
            std::fflush(stdout);
        }
    }
    // Every loop running now returns, and a loop started later returns at once, until the main
    // loop starts: that one is not started (runMainLoop).
    QCoreApplication::exit(exitCode);
}

void noteFailure(const QByteArray& outputLine)
{
    if (!NotedFailure)
        NotedFailure = outputLine;
}

void endNotedFailure()
{
    if (NotedFailure && !DecidedCode)
        end(1, *NotedFailure);
}

bool decided()
{
    return DecidedCode.has_value();
}

void settle(int exitCode)
{
    SettledCode = exitCode;
}

std::optional<int> settledCode()
{
    return SettledCode;
}

int runMainLoop()
{
    const int loopCode = DecidedCode ? 0 : QCoreApplication::exec();
    const int code = DecidedCode.value_or(loopCode);
    DecidedCode.reset();
    SettledCode.reset();
    NotedFailure.reset();
    LoopReturned = true;
    return code;
}

void beginRun()
{
    LoopReturned = false;
}

} // namespace ProgramEnd
