/*
 * Spells the whole part of an amount in Spanish by writing it as 15 digits with leading zeros and
 * reading five groups of three from the left. Each group that is not 000 gives its own words and
 * then its scale word, with the separating blank built into the table entries.
 */
#include "reportengine/NumberToWords.h"

#include <climits>

namespace {

const char* const kUnits[] = {"cero ", "uno ", "dos ", "tres ", "cuatro ", "cinco ", "seis ", "siete ", "ocho ",
                              "nueve ", "diez ", "once ", "doce ", "trece ", "catorce ", "quince ",
                              "diez y seis ", "diez y siete ", "diez y ocho ", "diez y nueve "};
const char* const kTens[] = {"", "", "veinte ", "treinta ", "cuarenta ", "cincuenta ", "sesenta ", "setenta ",
                             "ochenta ", "noventa "};
const char* const kSingular[] = {"billón ", "millardo ", "millón ", "mil ", ""};
const char* const kPlural[] = {"billónes ", "millardos ", "millones ", "mil ", ""};

// Needs exactly three digits, since each is read by its place. Group 3 is the thousands and group
// 4 the units.
QString spanishGroupToWords(const QString& digits, int group)
{
    const int value = digits.toInt();
    // A single thousand is just "mil ", which the caller adds, so no words come from here.
    if (value == 0 || (value == 1 && group == 3))
        return QString();
    QString words;
    const int hundreds = digits.at(0).digitValue();
    const int tens = digits.at(1).digitValue();
    const int units = digits.at(2).digitValue();
    if (hundreds == 1) {
        // Exactly 100 is "cien ", while 101 to 199 start with "ciento ".
        if (value == 100)
            return QStringLiteral("cien ");
        words += QStringLiteral("ciento ");
    } else if (hundreds > 1) {
        words += QString::fromUtf8(kUnits[hundreds]) + QStringLiteral("cientos ");
    }
    // 10 to 19 are whole entries in kUnits: 115 gives "ciento " and entry 10 + 5, "quince ".
    if (tens == 1)
        return words + QString::fromUtf8(kUnits[10 + units]);
    if (tens > 1)
        words += QString::fromUtf8(kTens[tens]) + QStringLiteral("y ");
    // One is shortened before a scale word, as in "un millón "; in the last group it stays "uno ".
    if (units == 1)
        words += group <= 3 ? QStringLiteral("un ") : QStringLiteral("uno ");
    else if (units > 1)
        words += QString::fromUtf8(kUnits[units]);
    return words;
}

} // namespace

QString spanishToWords(double value)
{
    if (!(value >= 0) || value >= double(INT_MAX) + 1.0)
        return QString();
    // 1234567 becomes 000000001234567 and so the groups 000, 000, 001, 234 and 567. The range test
    // above keeps the cast to int defined.
    const QString field = QStringLiteral("%1").arg(int(value), 15, 10, QLatin1Char('0'));
    QString words;
    for (int group = 0; group < 5; ++group) {
        const QString digits = field.mid(group * 3, 3);
        if (digits == QLatin1String("000"))
            continue;
        words += spanishGroupToWords(digits, group);
        // Only a group of exactly 001 takes the singular.
        words += QString::fromUtf8(digits.toInt() == 1 ? kSingular[group] : kPlural[group]);
    }
    return words;
}
