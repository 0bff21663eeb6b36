/*
 * Folds the text to one line for both the message log and stderr, flushed at once.
 */
#include "foundation/RunNote.h"

#include "foundation/Logs.h"

#include <QString>

#include <cstdio>

void writeRunNote(const QString& text)
{
    const QString line = oneLogLine(text);
    writeLog(line, MessageLogKind);
    std::fputs(("NOTE\t" + line + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}
