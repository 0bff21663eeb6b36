/*
 * Spells the whole part of an amount in Italian, splitting off the largest scale and calling
 * itself for a count above one and for the remainder. 1234 becomes "mille", then "due" + "cento",
 * then "trentaquattro". The blanks around the larger scales are part of the scale words, so the
 * pieces are joined as they are.
 */
#include "reportengine/NumberToWords.h"
#include "reportengine/NumberWordsCommon.h"

namespace {

const char* const kUnits[] = {"zero", "uno", "due", "tre", "quattro", "cinque", "sei", "sette", "otto", "nove",
                              "dieci", "undici", "dodici", "tredici", "quattordici", "quindici", "sedici",
                              "diciasette", "diciotto", "diciannove", "venti"};
const char* const kTens[] = {"", "", "venti", "trenta", "quaranta", "cinquanta", "sessanta", "settanta", "ottanta",
                             "novanta"};
const int kPowers[] = {2, 3, 6, 9};

QString scaleWord(int power, qint64 whole)
{
    switch (power) {
    case 2: return QStringLiteral("cento");
    // The limits 2000, 2000000 and 2000000000 are where the count goes from 1 to 2, so they have
    // to agree with the count test in italianToWords.
    case 3: return whole < 2000 ? QStringLiteral("mille") : QStringLiteral("mila ");
    case 6: return whole < 2000000 ? QStringLiteral("un milione ") : QStringLiteral(" milioni ");
    default: return whole < 2000000000 ? QStringLiteral("un miliardo ") : QStringLiteral(" miliardi ");
    }
}

} // namespace

QString italianToWords(double value)
{
    if (!(value >= 0) || value >= numberwords::kMaxWhole)
        return QString();
    const qint64 whole = qint64(value);
    // The tables are plain ASCII, which fromLatin1 reads correctly; an accented word would need
    // fromUtf8.
    if (whole < 21)
        return QString::fromLatin1(kUnits[whole]);
    if (whole < 100) {
        QString tens = QString::fromLatin1(kTens[whole / 10]);
        const qint64 units = whole % 10;
        if (units == 0)
            return tens;
        // "ventuno", "ventotto": the vowel of the ten is elided before "uno" and "otto".
        if (units == 1 || units == 8)
            tens.chop(1);
        return tens + QString::fromLatin1(kUnits[units]);
    }
    const numberwords::ScaleStep step = numberwords::leadingScale(whole, kPowers);
    // A count of one is left out because "cento", "mille" and "un milione " already say it. 2000
    // gives "due" + "mila ".
    QString words = step.count == 1 ? QString() : italianToWords(double(step.count));
    words += scaleWord(step.power, whole);
    const qint64 remainder = whole % numberwords::powerOfTen(step.power);
    if (remainder > 0)
        words += italianToWords(double(remainder));
    return words;
}
