/*
 * Turns away negative values and NaN, then hands the amount to the converter for the language
 * code. Above its own upper limit a converter gives the empty text, so the largest amount that can
 * be spelled depends on the language.
 */
#include "reportengine/NumberToWords.h"

#include <climits>
#include <cmath>

QString numberToWords(double value, const QString& language)
{
    if (!(value >= 0))
        return QString();
    // The French converter works on a 32-bit whole number.
    const bool fitsInt = value < double(INT_MAX) + 1.0;
    if (language == QLatin1String("UKR"))
        return ukrainianToWords(value);
    if (language == QLatin1String("GER"))
        return germanToWords(value, false);
    if (language == QLatin1String("ENG"))
        return englishToWords(value);
    if (language == QLatin1String("ESP"))
        return spanishToWords(value);
    // Converting a double beyond the int range is undefined, so 2147483648 and above give the
    // empty text without a call.
    if (language == QLatin1String("FR_FR"))
        return fitsInt ? frenchToWords(int(value), 0) : QString();
    if (language == QLatin1String("FR_BE"))
        return fitsInt ? frenchToWords(int(value), 1) : QString();
    if (language == QLatin1String("FR_CH"))
        return fitsInt ? frenchToWords(int(value), 2) : QString();
    if (language == QLatin1String("ITA"))
        return italianToWords(value);
    if (language == QLatin1String("AR"))
        return arabicToWords(value);
    if (language == QLatin1String("TR"))
        return turkishToWords(value);
    // Codes are compared exactly, case included, so "eng" and "FR" end up here too.
    return englishToWords(value);
}
