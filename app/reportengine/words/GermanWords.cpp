/*
 * Spells the whole part of an amount in German as one unbroken word, splitting off the largest
 * scale and calling itself for count and remainder. 1234 becomes "ein" + "tausend", then "zwei" +
 * "hundert", then "vierunddreissig".
 */
#include "reportengine/NumberToWords.h"
#include "reportengine/NumberWordsCommon.h"

namespace {

const char* const kUnits[] = {"null", "ein", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun",
                              "zehn", "elf", "zwölf", "dreizehn", "vierzehn", "fünfzehn", "sechzehn", "siebzehn",
                              "achtzehn", "neunzehn", "zwanzig"};
const char* const kTens[] = {"", "", "zwanzig", "dreissig", "vierzig", "fünfzig", "sechszig", "siebzig", "achtzig",
                             "neunzig"};
const int kPowers[] = {2, 3, 6, 9};

QString scaleWord(int power, qint64 whole)
{
    switch (power) {
    case 2: return QStringLiteral("hundert");
    case 3: return QStringLiteral("tausend");
    // The singular starts with an "e" because it follows the count "ein": together they read
    // "einemillion". With power 6 chosen, a whole below 2000000 means a count of 1.
    case 6: return whole < 2000000 ? QStringLiteral("emillion") : QStringLiteral("millionen");
    default: return whole < 2000000000 ? QStringLiteral("emilliarde") : QStringLiteral("milliarden");
    }
}

} // namespace

QString germanToWords(double value, bool innerCall)
{
    if (!(value >= 0) || value >= numberwords::kMaxWhole)
        return QString();
    const qint64 whole = qint64(value);
    // A lone one is "eins", but inside a compound it must stay "ein", as in "einundzwanzig" for
    // 21. The calls below therefore pass innerCall as true.
    if (whole == 1 && !innerCall)
        return QStringLiteral("eins");
    if (whole < 21)
        return QString::fromUtf8(kUnits[whole]);
    if (whole < 100) {
        const QString tens = QString::fromUtf8(kTens[whole / 10]);
        if (whole % 10 == 0)
            return tens;
        // Units come before the tens: 34 is "vier" + "und" + "dreissig".
        return germanToWords(double(whole % 10), true) + QStringLiteral("und") + tens;
    }
    const numberwords::ScaleStep step = numberwords::leadingScale(whole, kPowers);
    QString words = germanToWords(double(step.count), true) + scaleWord(step.power, whole);
    const qint64 remainder = whole % numberwords::powerOfTen(step.power);
    if (remainder > 0)
        words += germanToWords(double(remainder), true);
    return words;
}
