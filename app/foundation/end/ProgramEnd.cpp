#include "foundation/ProgramEnd.h"

#include <QCoreApplication>

#include <cstdio>
#include <optional>

namespace ProgramEnd {
namespace {

// Decided and honoured on the GUI thread only.
std::optional<int> DecidedCode;
std::optional<int> SettledCode;

} // namespace

void end(int exitCode, const QByteArray& outputLine)
{
    if (!DecidedCode) {
        DecidedCode = exitCode;
        if (!outputLine.isEmpty()) {
            std::fwrite(outputLine.constData(), 1, static_cast<size_t>(outputLine.size()), stdout);
            std::fflush(stdout);
        }
    }
    // Every loop running now returns, and a loop started later returns at once, until the main
    // loop starts: that one is not started (runMainLoop).
    QCoreApplication::exit(exitCode);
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
    return code;
}

} // namespace ProgramEnd
