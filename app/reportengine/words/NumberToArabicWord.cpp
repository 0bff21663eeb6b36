/*
 * Spells an amount in Arabic, with the value rounded once to hundredths in the constructor and
 * split there into whole part and fraction. toWords walks the whole part in groups of three digits
 * from the lowest up and puts each group in front of the text so far, then adds the hundredths at
 * the end. groupToWords spells one group, and for a one or two it may return the scale word
 * itself, so the two methods must agree on when toWords adds a scale word.
 */
#include "reportengine/NumberToArabicWord.h"

#include "reportengine/NumberToWords.h"

#include <cmath>

namespace {

const char* const kOnes[] = {"", "واحد", "اثنان", "ثلاثة", "أربعة", "خمسة", "ستة", "سبعة", "ثمانية", "تسعة",
                             "عشرة", "أحد عشر", "اثنا عشر", "ثلاثة عشر", "أربعة عشر", "خمسة عشر", "ستة عشر",
                             "سبعة عشر", "ثمانية عشر", "تسعة عشر"};
const char* const kTens[] = {"عشرون", "ثلاثون", "أربعون", "خمسون", "ستون", "سبعون", "ثمانون", "تسعون"};
const char* const kHundreds[] = {"", "مائة", "مئتان", "ثلاثمائة", "أربعمائة", "خمسمائة", "ستمائة", "سبعمائة",
                                 "ثمانمائة", "تسعمائة"};
const char* const kDual[] = {"مئتان", "ألفان", "مليونان", "ملياران", "تريليونان", "كوادريليونان", "كوينتليونان",
                             "سكستيليونان"};
const char* const kDualNoNun[] = {"مئتان", "ألفا", "مليونا", "مليارا", "تريليونا", "كوادريليونا", "كوينتليونا",
                                  "سكستيليونا"};
const char* const kSingular[] = {"مائة", "ألف", "مليون", "مليار", "تريليون", "كوادريليون", "كوينتليون",
                                 "سكستيليون"};
const char* const kSingularTanween[] = {"", "ألفاً", "مليوناً", "ملياراً", "تريليوناً", "كوادريليوناً",
                                        "كوينتليوناً", "سكستيليوناً"};
const char* const kPlural[] = {"", "آلاف", "ملايين", "مليارات", "تريليونات", "كوادريليونات", "كوينتليونات",
                               "سكستيليونات"};
// Length of the level tables, which are indexed by the group's level: 1 for thousands, 2 for
// millions and so on.
constexpr int kLevels = 8;

QString word(const char* text) { return QString::fromUtf8(text); }

bool isTwoOfScale(quint64 n)
{
    for (quint64 scale = 1000; scale <= 1000000000000000000ULL; scale *= 1000) {
        if (n == 2 * scale)
            return true;
        // Leaves before the multiplication that would overflow: after 10^18 another factor of 1000
        // no longer fits in 64 bits.
        if (scale > 1000000000000000000ULL / 1000)
            break;
    }
    return false;
}

} // namespace

NumberToArabicWord::NumberToArabicWord(double value, QObject* parent)
    : QObject(parent), m_value(value)
{
    // Whole part and hundredths from one rounded count of hundredths, so 1.5 and 1.05 differ.
    if (value >= 0 && value < 9.0e16) {
        // 1.5 gives 150 and so 1 and 50; 0.999 gives 100 and so 1 and 0. The limit above keeps the
        // product within what llround returns. Past it, and for NaN, both parts stay 0 and toWords
        // returns an empty text.
        const quint64 cents = quint64(std::llround(value * 100.0));
        m_integer = cents / 100;
        m_fraction = cents % 100;
    }
}

QString NumberToArabicWord::groupToWords(int n, int level, quint64 higherPart) const
{
    Q_UNUSED(higherPart)
    const int h = n / 100;
    const int u = n % 100;
    QString s;
    if (h > 0) {
        if (u == 0 && h == 2)
            return word(kDualNoNun[0]);
        s = word(kHundreds[h]);
    }
    const QString joiner = QStringLiteral(" و ");
    // Units are said before tens, joined by "and": 345 takes kHundreds[3], kOnes[5] and kTens[2],
    // as kTens begins at twenty.
    if (u >= 20) {
        if (u % 10 > 0) {
            if (!s.isEmpty())
                s += joiner;
            s += word(kOnes[u % 10]);
        }
        if (!s.isEmpty())
            s += joiner;
        s += word(kTens[u / 10 - 2]);
    } else if (u == 2 && h == 0 && level > 0) {
        // The dual contains both the two and the scale, so toWords adds no scale word for a group
        // of 2. The form without the final nun is for a whole part that is exactly two of a scale,
        // such as 2000.
        s = word(isTwoOfScale(m_integer) ? kDualNoNun[level] : kDual[level]);
    } else if (u >= 1) {
        if (!s.isEmpty())
            s += joiner;
        // A lone one or two of the whole part or of the hundredths keeps its word.
        s += word(u == 1 && level > 0 ? kSingular[level] : kOnes[u]);
    }
    return s;
}

QString NumberToArabicWord::toWords() const
{
    // Compares the full value and not m_integer, so 1.5 or 2.25 is not cut short here.
    if (m_value == 0)
        return word("صفر");
    if (m_value == 1)
        return word("واحد");
    if (m_value == 2)
        return word("اثنان");
    QString text;
    quint64 current = m_integer;
    // 1234 first gives group 234 at level 0, then group 1 at level 1, whose word goes in front.
    for (int level = 0; current >= 1 && level < kLevels; ++level) {
        const int group = int(current % 1000);
        current /= 1000;
        const QString groupWords = groupToWords(group, level, current);
        // An empty group, such as the 000 in 5000, adds neither words nor a scale.
        if (groupWords.isEmpty())
            continue;
        if (level > 0) {
            if (!text.isEmpty())
                text = word("و") + QLatin1Char(' ') + text;
            // A group ending in 01 already has its scale word from groupToWords. Otherwise 3 to 10
            // take the plural, and other groups the tanween form if lower words follow or the
            // plain singular if none do: 15001 against 15000. The scale goes in front before the
            // group's own words do, and so ends up between them and the rest.
            if (group != 2 && group % 100 != 1) {
                if (group >= 3 && group <= 10)
                    text = word(kPlural[level]) + QLatin1Char(' ') + text;
                else if (!text.isEmpty())
                    text = word(kSingularTanween[level]) + QLatin1Char(' ') + text;
                else
                    text = word(kSingular[level]) + QLatin1Char(' ') + text;
            }
        }
        text = groupWords + QLatin1Char(' ') + text;
    }
    // Level -1 fails each "level > 0" test, so 1 or 2 hundredths get their plain word and no scale
    // table is read.
    if (m_fraction != 0)
        text += QStringLiteral(" و ") + groupToWords(int(m_fraction), -1, 0);
    return text;
}

QString arabicToWords(double value)
{
    if (!(value >= 0))
        return QString();
    NumberToArabicWord converter(value);
    return converter.toWords();
}
