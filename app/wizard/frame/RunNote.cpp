/*
 * Sends a note to the log unchanged and to stderr as one line.
 */
#include "wizard/RunNote.h"

#include "foundation/Logs.h"

#include <QString>

#include <cstdio>

void writeRunNote(const QString& text)
{
    writeLog(text, MessageLogKind);
    // Newlines become blanks, keeping one note per line.
    const QString line = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fputs(("NOTE\t" + line + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}
