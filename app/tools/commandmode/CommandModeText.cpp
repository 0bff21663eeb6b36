/*
 * Prepares command lines for an instrument, turns received bytes into printable text, and keeps
 * typed commands for recall. The receiver passes loose bytes through as text and collects framed
 * ones until EOT, across feed calls if needed. A complete frame is checked by CRC, answered with
 * ACK or NAK, and shown only if it matched.
 */
#include "tools/CommandModeText.h"

// Line breaks inside the command become spaces, so two typed lines go out as one; an empty command
// gives the carriage return alone.
QString instrumentCommandLine(const QString& command)
{
    QString line = command;
    line.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return line.trimmed() + QLatin1Char('\r');
}

bool isCommandFileComment(const QByteArray& line)
{
    return line.startsWith(';');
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

namespace {

constexpr char Stx = 0x02, Soh = 0x01, Etx = 0x03, Eot = 0x04, Esc = 0x1b, Ack = 0x06, Nak = 0x15;
constexpr auto Marker = static_cast<char>(0xa5);
constexpr int HeaderSize = 6; // STX, version, sequence, sub-sequence, marker, SOH
constexpr int LongestFrame = 2 * 25000 + 16;

// Works from the top bit down, starting at 0: the single byte 0x01 reaches 0x8000 after seven
// shifts, and the eighth yields 0x1021.
quint16 frameCrc(const QByteArray& data)
{
    quint16 crc = 0;
    for (const char byte : data) {
        crc ^= static_cast<quint16>(static_cast<unsigned char>(byte) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<quint16>((crc << 1) ^ 0x1021) : static_cast<quint16>(crc << 1);
    }
    return crc;
}

// An escaped byte carries 27 added to its value: ESC 0x1e stands for 0x03. A lone ESC at the end
// is kept as it is.
QByteArray unescaped(const QByteArray& data)
{
    QByteArray out;
    for (int i = 0; i < data.size(); ++i)
        out.append(data.at(i) == Esc && i + 1 < data.size() ? char(data.at(++i) - 27) : data.at(i));
    return out;
}

} // namespace

InstrumentTextReceiver::Output InstrumentTextReceiver::feed(const QByteArray& bytes)
{
    Output out;
    QByteArray plain;
    for (const char byte : bytes) {
        if (frame.isEmpty() && byte != Stx) {
            plain.append(byte);
            continue;
        }
        if (frame.isEmpty()) {
            out.text += printableInstrumentText(plain);
            plain.clear();
        }
        frame.append(byte);
        const int at = int(frame.size()) - 1;
        const bool headerBroken = (at >= 1 && at <= 3 && (byte < '0' || byte > '9')) || (at == 4 && byte != Marker)
            || (at == 5 && byte != Soh);
        if (headerBroken || frame.size() > LongestFrame) {
            // Not a frame after all: show the bytes as they came.
            plain = frame;
            frame.clear();
        } else if (byte == Eot && frame.size() > HeaderSize) {
            endFrame(out);
        }
    }
    out.text += printableInstrumentText(plain);
    return out;
}

void InstrumentTextReceiver::endFrame(Output& out)
{
    const QByteArray body = frame.mid(HeaderSize, frame.size() - HeaderSize - 1);
    frame.clear();
    // The ETX is the first one that is not escaped.
    int etx = 0;
    // Stepping two at an ESC can carry etx past the end; the size test below covers that and a
    // missing ETX alike.
    while (etx < body.size() && body.at(etx) != Etx)
        etx += body.at(etx) == Esc ? 2 : 1;
    const QByteArray data = unescaped(body.left(etx));
    const QByteArray crc = unescaped(body.mid(etx + 1));
    // The CRC covers SOH, the unescaped data and ETX, and arrives low byte first: 0x1234 comes as
    // 0x34, 0x12.
    const quint16 expected = frameCrc(QByteArray(1, Soh) + data + Etx);
    const bool sound = etx < body.size() && crc.size() == 2
        && static_cast<unsigned char>(crc.at(0)) == (expected & 0xff)
        && static_cast<unsigned char>(crc.at(1)) == (expected >> 8);
    out.answers.append(sound ? Ack : Nak);
    if (sound)
        out.text += printableInstrumentText(data + '\r');
}

void CommandHistory::append(const QString& command)
{
    commands.append(command);
    while (commands.size() > Capacity)
        commands.removeFirst();
    // One past the newest, so the next up returns the newest command. With three commands, up
    // walks 2, 1, 0 and stays at 0.
    index = commands.size();
}

QString CommandHistory::up()
{
    index = qMax(0, index - 1);
    return index < commands.size() ? commands.at(index) : QString();
}

QString CommandHistory::down()
{
    ++index;
    if (index >= commands.size()) {
        // Stops one past the newest, so a single up returns the newest again however often down
        // was pressed.
        index = commands.size();
        return QString(QLatin1String(""));
    }
    return commands.at(index);
}
