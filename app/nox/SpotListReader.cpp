#include "nox/SpotListReader.h"

#include "foundation/RecordText.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// Longest list taken from the unit; a real one holds a few hundred samples.
constexpr qsizetype MaxSamples = 100000;

bool readNumber(const QString& text, double& value)
{
    bool ok = false;
    value = text.toDouble(&ok); // C locale, whatever the user's
    return ok && std::isfinite(value);
}

bool readSample(const QString& line, SpotSample& sample)
{
    const qsizetype colon = line.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    sample.measured = QDateTime::fromString(line.left(colon).trimmed(), QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    const QString values = line.mid(colon + 2);
    // A sample name may hold blanks ("Warm Red"): it runs up to the number before "L".
    static const QRegularExpression pattern(
        QStringLiteral("^(\\S.*?)\\s+[-+]?\\d+\\s+L\\s*(\\S+)\\s+a\\s*(\\S+)\\s+b\\s*([^\\s\\t]+)"));
    const QRegularExpressionMatch match = pattern.match(values.section(QLatin1Char('\t'), 0, 0));
    if (!match.hasMatch() || !readNumber(match.captured(2), sample.L) || !readNumber(match.captured(3), sample.a)
        || !readNumber(match.captured(4), sample.b))
        return false;
    sample.name = match.captured(1).trimmed();
    static const QRegularExpression entry(QStringLiteral("^SD(\\d{1,4}) (\\S+)"));
    const QStringList pieces = line.split(QLatin1Char('\t'));
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QRegularExpressionMatch sd = entry.match(pieces[i]);
        double value = 0;
        if (!sd.hasMatch() || !readNumber(sd.captured(2), value))
            continue;
        const int wavelength = sd.captured(1).toInt();
        if (wavelength < 380 || wavelength > 780)
            continue; // no slot in the record
        const int slot = wavelength / 10 - 38;
        if (slot < ZUDIRUV_SPECTRUM_COUNT)
            sample.spectrum[std::size_t(slot)] = value;
    }
    return true;
}

} // namespace

SpotList readSpotList(const QByteArray& text)
{
    SpotList list;
    for (const QByteArray& rawLine : text.split('\n')) {
        if (rawLine.size() <= 1)
            break;
        for (const QByteArray& piece : rawLine.split('\r')) {
            if (piece.isEmpty())
                continue;
            // Sample names written on the unit in UTF-8 read as such, never as Latin-1 pairs.
            const QString line = Utils::Utf8OrLatin1(piece);
            SpotSample sample;
            if (list.samples.size() < MaxSamples && readSample(line, sample))
                list.samples.append(sample);
            else
                list.skipped.append(line);
        }
    }
    return list;
}
