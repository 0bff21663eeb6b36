/*
 * Cleans text on its way to and from the instrument and keeps the list of typed commands.
 */
#include "tools/CommandModeText.h"

QString instrumentCommandLine(const QString& command)
{
    QString line = command;
    // "a\nb" becomes "a b" and a closing carriage return.
    line.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return line.trimmed() + QLatin1Char('\r');
}

QString printableInstrumentText(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        text += (code == 13 || (code >= 32 && code <= 126)) ? QChar(code) : QChar(' ');
    }
    return text;
}

void CommandHistory::append(const QString& command)
{
    commands.append(command);
    while (commands.size() > Capacity)
        commands.removeFirst();
    // Each new command puts the position past the newest entry, so the next Up shows that command.
    index = commands.size();
}

QString CommandHistory::up()
{
    // Stops at the oldest entry; an empty history gives a null string.
    index = qMax(0, index - 1);
    return index < commands.size() ? commands.at(index) : QString();
}

QString CommandHistory::down()
{
    ++index;
    if (index >= commands.size()) {
        index = commands.size();
        return QString(QLatin1String(""));
    }
    return commands.at(index);
}
