/*
 * Spells an amount in Turkish capitals without blanks: the whole part, the mark "#TL#", and then
 * the hundredths with "#KRŞ" if there are any. 12.34 gives "ONİKİ#TL#OTUZDÖRT#KRŞ". Both parts go
 * through the same digit walk.
 */
#include "reportengine/NumberToWords.h"

#include <QStringList>

#include <climits>

namespace {

const char* const kUnits[] = {"", "BİR", "İKİ", "ÜÇ", "DÖRT", "BEŞ", "ALTI", "YEDİ", "SEKİZ", "DOKUZ"};
const char* const kTens[] = {"", "ON", "YİRMİ", "OTUZ", "KIRK", "ELLİ", "ALTMIŞ", "YETMİŞ", "SEKSEN", "DOKSAN"};
const char* const kHundreds[] = {"", "YÜZ", "İKİYÜZ", "ÜÇYÜZ", "DÖRTYÜZ", "BEŞYÜZ", "ALTIYÜZ", "YEDİYÜZ",
                                 "SEKİZYÜZ", "DOKUZYÜZ"};
const char* const kScales[] = {"BİN", "MİLYON", "MİLYAR", "TRİLYON", "KATRİLYON", "KENTİLYON", "SEKSTİLYON",
                               "SEPTİLYON", "OKTİLYON", "NONİLYON", "DESİLYON"};

// Walks the digits from the right and puts each word in front. 1234 gives DÖRT, OTUZ, İKİYÜZ, then
// BİN and BİR; the leading BİR is then cut off. 21000 keeps its BİR, as the text starts with
// YİRMİ.
QString turkishIntegerToWords(unsigned int number)
{
    const QString digits = QString::number(number);
    QString words;
    int position = 1;
    int group = 0;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        const int digit = digits.at(i).digitValue();
        const char* const* table = position == 1 ? kUnits : position == 2 ? kTens : kHundreds;
        words.prepend(QString::fromUtf8(table[digit]));
        // The test for i > 0 keeps a number of exactly three digits, such as 234, from getting a
        // scale word with nothing in front of it.
        if (position == 3 && i > 0) {
            words.prepend(QString::fromUtf8(kScales[group]));
            position = 0;
            ++group;
        }
        ++position;
    }
    // "one thousand" is said "thousand".
    if (words.startsWith(QString::fromUtf8("BİRBİN")))
        words.remove(0, 3);
    return words;
}

} // namespace

QString turkishToWords(double value)
{
    if (!(value >= 0) || value >= double(INT_MAX) + 1.0)
        return QString();
    const int whole = int(value);
    // QString::number writes a point in any locale, so the split finds the two decimals: 12.34
    // leaves "0.34" and so 34.
    const int hundredths = QString::number(value - whole, 'f', 2).split(QLatin1Char('.')).last().toInt();
    QString words = turkishIntegerToWords(unsigned(whole)) + QStringLiteral("#TL#");
    if (hundredths > 0)
        words += turkishIntegerToWords(unsigned(hundredths)) + QString::fromUtf8("#KRŞ");
    return words;
}
