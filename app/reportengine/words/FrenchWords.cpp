/*
 * Spells a whole number in French with hyphens between the parts, splitting off hundreds or a
 * larger scale and calling itself for the pieces. The variant goes along with each call, since the
 * words for 70, 80 and 90 depend on it.
 */
#include "reportengine/NumberToWords.h"
#include "reportengine/NumberWordsCommon.h"

namespace {

const char* const kUnits[] = {"zéro", "un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf",
                              "dix", "onze", "douze", "treize", "quatorze", "quinze", "seize", "dix-sept",
                              "dix-huit", "dix-neuf"};

// The tens 20..90; 70, 80 and 90 depend on the variant.
QString tensWord(int ten, int variant)
{
    switch (ten) {
    case 20: return QStringLiteral("vingt");
    case 30: return QStringLiteral("trente");
    case 40: return QStringLiteral("quarante");
    case 50: return QStringLiteral("cinquante");
    case 60: return QStringLiteral("soixante");
    case 70: return variant == 0 ? QStringLiteral("soixante-dix") : QStringLiteral("septante");
    case 80: return variant == 2 ? QStringLiteral("huitante") : QStringLiteral("quatre-vingt");
    case 90: return variant == 0 ? QStringLiteral("quatre-vingt-dix") : QStringLiteral("nonante");
    default: return QString();
    }
}

// Power 2 is absent because hundreds are dealt with before the scale walk; their plural depends on
// what follows.
const int kPowers[] = {3, 6, 9};

} // namespace

QString frenchToWords(int n, int variant)
{
    if (n < 0)
        return QString();
    if (n == 1)
        return QStringLiteral("et-un");
    if (n <= 19)
        return QString::fromUtf8(kUnits[n]);
    if (n < 100) {
        const int units = n % 10;
        const int ten = n - units;
        // In variant 0 the seventies and nineties are sixty or eighty plus 10 to 19. 75 has ten 70
        // and units 5, so tensWord(60) and the word for 15 give "soixante-quinze".
        if (variant == 0 && ((n >= 70 && n <= 79) || (n >= 90 && n <= 99)))
            return tensWord(ten - 10, variant) + QLatin1Char('-') + frenchToWords(units + 10, variant);
        // Eighty has its "s" only when nothing follows: 80 is "quatre-vingts", 83 is
        // "quatre-vingt-trois". Variant 2 goes on to "huitante".
        if (variant != 2 && n == 80)
            return QStringLiteral("quatre-vingts");
        QString words = tensWord(ten, variant);
        if (units > 0)
            words += QLatin1Char('-') + frenchToWords(units, variant);
        return words;
    }
    if (n < 1000) {
        const int hundreds = n / 100;
        const int rest = n % 100;
        // The plural "cents" needs a count above one and no rest: 200 is "deux-cents", 250 is
        // "deux-cent-cinquante".
        if (rest == 0)
            return hundreds == 1 ? QStringLiteral("cent") : frenchToWords(hundreds, variant) + QStringLiteral("-cents");
        // One hundred is said without its count; the general line below would put the word for 1
        // in front of "cent".
        if (hundreds == 1)
            return QStringLiteral("cent-") + frenchToWords(rest, variant);
        return frenchToWords(hundreds, variant) + QStringLiteral("-cent-") + frenchToWords(rest, variant);
    }
    // An int ends at 2147483647, so the count is at most 999 here and its own call never comes
    // back to this scale walk.
    const numberwords::ScaleStep step = numberwords::leadingScale(n, kPowers);
    const int count = int(step.count);
    QString words;
    // The scale texts end in a hyphen that ties on the remainder: 2345 gives "deux-mille-" and
    // then "trois-cent-quarante-cinq". A count of one has its own text, without a call for the 1.
    switch (step.power) {
    case 3:
        words = count == 1 ? QStringLiteral("mille-") : frenchToWords(count, variant) + QStringLiteral("-mille-");
        break;
    case 6:
        words = count == 1 ? QStringLiteral("un-million-") : frenchToWords(count, variant) + QStringLiteral("-millions-");
        break;
    default:
        words = count == 1 ? QStringLiteral("un-milliard-") : frenchToWords(count, variant) + QStringLiteral("-milliards-");
        break;
    }
    const qint64 remainder = n % numberwords::powerOfTen(step.power);
    if (remainder > 0)
        words += frenchToWords(int(remainder), variant);
    return words;
}
