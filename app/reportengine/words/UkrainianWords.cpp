/*
 * Spells an amount in Ukrainian, with the hundredths left as two digits at the end. The text
 * starts with those digits, and the groups of three of the whole part are put in front of it from
 * the lowest up. Each group above the first also gets a scale word in the form its last two digits
 * call for.
 */
#include "reportengine/NumberToWords.h"

#include <cmath>

namespace {

const char* const kMasculine[] = {"", "один ", "два ", "три ", "чотири ", "п'ять ", "шість ", "сім ", "вісім ",
                                  "дев'ять "};
const char* const kFeminine[] = {"", "одна ", "дві ", "три ", "чотири ", "п'ять ", "шість ", "сім ", "вісім ",
                                 "дев'ять "};
const char* const kTeens[] = {"десять ", "одинадцять ", "дванадцять ", "тринадцять ", "чотирнадцять ",
                              "п'ятнадцять ", "шістнадцять ", "сімнадцять ", "вісімнадцять ", "дев'ятнадцять "};
const char* const kTens[] = {"", "", "двадцять ", "тридцять ", "сорок ", "п'ятдесят ", "шістдесят ", "сімдесят ",
                             "вісімдесят ", "дев'яносто "};
const char* const kHundreds[] = {"", "сто ", "двісти ", "триста ", "чотириста ", "п'ятсот ", "шістсот ", "сімсот ",
                                 "вісімсот ", "дев'ятсот "};
// First, second and third form of groups 2 (thousands), 3 (millions) and 4 (billions).
const char* const kForms[3][3] = {
    {"тисяча ", "тисячі ", "тисяч "},
    {"мілльон ", "мильони ", "мільонів "},
    {"мілліард ", "мільярди ", "мільярдів "},
};

} // namespace

QString ukrainianToWords(double value)
{
    // The tables name groups up to the billions.
    if (!(value >= 0) || value >= 1.0e12)
        return QString();
    // Hundredths rounded from the thousandths, in 64 bits; a carry goes into the whole part.
    const qint64 cents = (qint64(std::floor(value * 1000.0)) + 5) / 10;
    // 1.9975 gives 1997 thousandths, plus 5 is 2002, and a tenth of that is 200: no hundredths and
    // a whole part of 2.
    const int hundredths = int(cents % 100);
    qint64 rest = cents / 100;

    // Two separate digits keep the leading zero, so 5 hundredths read "05 ".
    QString words = QStringLiteral("%1%2 ").arg(hundredths / 10).arg(hundredths % 10);
    if (rest == 0)
        return QStringLiteral("ноль  ") + words; // the word and the whole part's separating blank
    for (int group = 1; rest > 0; ++group) {
        const int o = int(rest % 1000);
        rest /= 1000;
        const int r = (o / 10) % 10;
        const int t = o % 10;
        QString text = QString::fromUtf8(kHundreds[o / 100]);
        // 10 to 19 are single words that cover both the tens and the units digit.
        if (r == 1)
            text += QString::fromUtf8(kTeens[t]);
        else
            text += QString::fromUtf8(kTens[r]) + QString::fromUtf8(group <= 2 ? kFeminine[t] : kMasculine[t]);
        if (group == 1) {
            // Sets a second blank before the hundredths, as the zero case does: 2.5 reads "дві  50
            // ".
            text += QLatin1Char(' ');
        } else {
            // A last digit of 1 takes the first form, 2 to 4 the second and the rest the third,
            // except that 10 to 19 always take the third. In thousands, 21 has "тисяча ", 23
            // "тисячі " and 11 "тисяч ".
            const int form = r != 1 && t == 1 ? 0 : r != 1 && t >= 2 && t <= 4 ? 1 : 2;
            text += QString::fromUtf8(kForms[group - 2][form]);
        }
        words.prepend(text);
    }
    return words;
}
