/*
 * Spells the whole part of an amount in English by splitting off its largest scale and calling
 * itself for the count before the scale word and for the remainder after it. 1234 splits into 1
 * thousand and 234, then 234 into 2 hundred and 34, giving "one thousand two hundred thirty-four".
 */
#include "reportengine/NumberToWords.h"
#include "reportengine/NumberWordsCommon.h"

#include <cmath>

namespace {

const char* const kUnits[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
                              "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen",
                              "eighteen", "nineteen", "twenty"};
const char* const kTens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
// Must stay ascending, because leadingScale stops at the first power with a zero quotient.
const int kPowers[] = {2, 3, 6, 9};

const char* scaleWord(int power)
{
    switch (power) {
    case 2: return "hundred";
    case 3: return "thousand";
    case 6: return "million";
    default: return "billion";
    }
}

} // namespace

QString englishToWords(double value)
{
    // The negated test also catches NaN, and the upper limit keeps the cast to qint64 in range.
    if (!(value >= 0) || value >= numberwords::kMaxWhole)
        return QString();
    // Whole numbers in 64 bits: remainders of amounts from 2^31 on are spelled too.
    const qint64 whole = qint64(value);
    if (whole < 21)
        return QString::fromLatin1(kUnits[whole]);
    if (whole < 100) {
        QString words = QString::fromLatin1(kTens[whole / 10]);
        if (whole % 10 >= 1)
            words += QLatin1Char('-') + englishToWords(double(whole % 10));
        return words;
    }
    // Beyond the billions the count itself needs a scale: 2000000000000 gives power 9 and count
    // 2000, "two thousand billion".
    const numberwords::ScaleStep step = numberwords::leadingScale(whole, kPowers);
    QString words = englishToWords(double(step.count)) + QLatin1Char(' ') + QLatin1String(scaleWord(step.power));
    const qint64 remainder = whole % numberwords::powerOfTen(step.power);
    if (remainder > 0)
        words += QLatin1Char(' ') + englishToWords(double(remainder));
    return words;
}
