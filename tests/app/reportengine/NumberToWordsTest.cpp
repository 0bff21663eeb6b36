// Amounts in words: one table per language.
#include "reportengine/NumberToArabicWord.h"
#include "reportengine/NumberToWords.h"

#include <gtest/gtest.h>

namespace {

// Holds numberToWords to fixed tables of amounts and their expected words, one table per language
// code. The rows are Case pairs that expectWords walks, turning the code into a QString and
// comparing both sides as std::string, so a trailing space or hyphen in a row counts. Code
// matching and negative amounts have tests of their own, and the Arabic test also checks how
// NumberToArabicWord splits an amount.
struct Case {
    double value;
    const char* words; // UTF-8
};

void expectWords(const char* language, std::initializer_list<Case> cases)
{
    // A wrong row does not stop the loop, so one run shows all wrong rows of a language; the
    // message names the language and the amount.
    for (const Case& c : cases)
        EXPECT_EQ(numberToWords(c.value, QString::fromLatin1(language)).toStdString(), std::string(c.words))
            << language << " " << c.value;
}

} // namespace

TEST(NumberToWords, LanguageCodesAreExact)
{
    // Matching is case-sensitive: a lower-case, empty or unknown code falls back to English, and
    // only the exact "GER" gives German.
    EXPECT_EQ(numberToWords(21, "ger"), "twenty-one");
    EXPECT_EQ(numberToWords(21, ""), "twenty-one");
    EXPECT_EQ(numberToWords(21, "XX"), "twenty-one");
    EXPECT_EQ(numberToWords(21, "GER"), "einundzwanzig");
}

TEST(NumberToWords, English)
{
    // The fraction is dropped, not rounded: 20.7 stays "twenty". 2147483649 lies just above the
    // signed 32-bit maximum of 2147483647. Beyond the billions no larger scale word is used, so
    // 2000000000000 counts thousands of billions.
    expectWords("ENG", {
        {0, "zero"}, {20.7, "twenty"}, {21, "twenty-one"}, {100, "one hundred"}, {123, "one hundred twenty-three"},
        {1000, "one thousand"}, {1234567, "one million two hundred thirty-four thousand five hundred sixty-seven"},
        {2147483649.0, "two billion one hundred forty-seven million four hundred eighty-three thousand six hundred "
                       "forty-nine"},
        {2000000000000.0, "two thousand billion"}, {-5, ""},
    });
}

TEST(NumberToWords, German)
{
    expectWords("GER", {
        {0, "null"}, {1, "eins"}, {21, "einundzwanzig"}, {30, "dreissig"}, {101, "einhundertein"},
        {1234, "eintausendzweihundertvierunddreissig"}, {1000000, "einemillion"}, {3000000, "dreimillionen"},
        {1000000000, "einemilliarde"},
    });
}

TEST(NumberToWords, Italian)
{
    // The tens lose their last vowel before uno and otto (21 "ventuno", 28 "ventotto") but keep it
    // before due (32 "trentadue"). Exact thousands and millions keep a trailing space, while 1000
    // is the bare "mille".
    expectWords("ITA", {
        {5.5, "cinque"}, {21, "ventuno"}, {28, "ventotto"}, {32, "trentadue"}, {100, "cento"}, {200, "duecento"},
        {1000, "mille"}, {2000, "duemila "}, {1000000, "un milione "}, {3000000, "tre milioni "},
    });
}

TEST(NumberToWords, FrenchVariants)
{
    // "cents" has its s only at the end of the number: 200 is "deux-cents", but 250 is
    // "deux-cent-cinquante".
    expectWords("FR_FR", {
        {1, "et-un"}, {21, "vingt-et-un"}, {71, "soixante-onze"}, {80, "quatre-vingts"}, {81, "quatre-vingt-et-un"},
        {99, "quatre-vingt-dix-neuf"}, {101, "cent-et-un"}, {200, "deux-cents"}, {250, "deux-cent-cinquante"},
        {999, "neuf-cent-quatre-vingt-dix-neuf"}, {1000, "mille-"}, {2001, "deux-mille-et-un"},
        {1000000, "un-million-"}, {0, "zéro"},
    });
    // The variants part at 70, 80 and 90: 71 is built on soixante for FR_FR but on septante for
    // the other two, and only FR_CH says "huitante" for 80.
    expectWords("FR_BE", {{71, "septante-et-un"}, {80, "quatre-vingts"}, {90, "nonante"}});
    expectWords("FR_CH", {{71, "septante-et-un"}, {80, "huitante"}, {98, "nonante-huit"}});
}

TEST(NumberToWords, Spanish)
{
    expectWords("ESP", {
        {0, ""}, {21, "veinte y uno "}, {30, "treinta y "}, {100, "cien "}, {101, "ciento uno "},
        {1000, "mil "}, {1001, "mil uno "}, {16, "diez y seis "}, {200, "dos cientos "},
        {21000, "veinte y un mil "}, {1000000, "un millón "}, {2000000, "dos millones "},
    });
}

TEST(NumberToWords, Turkish)
{
    // Whole part and hundredths each carry their own mark. With 0.5 the whole part has no words
    // but its mark stays, and the fraction counts as fifty hundredths; with no hundredths the
    // second mark is left out.
    expectWords("TR", {
        {0.5, "#TL#ELLİ#KRŞ"}, {123.45, "YÜZYİRMİÜÇ#TL#KIRKBEŞ#KRŞ"}, {1000, "BİN#TL#"}, {2000, "İKİBİN#TL#"},
        {1000000, "BİRMİLYONBİN#TL#"},
    });
}

TEST(NumberToWords, Ukrainian)
{
    // The hundredths stay digits, padded to two: 12.05 ends in 05, not 5.
    expectWords("UKR", {
        {0.35, "ноль  35 "}, {12.05, "дванадцять  05 "}, {12.35, "дванадцять  35 "},
        {1234.56, "одна тисяча двісти тридцять чотири  56 "},
        {2.999, "три  00 "},  // hundredths rounded up carry into the whole part
        {300000.5, "триста тисяч  50 "},  // above 214,748.99
        {2000000, "два мильони тисяч  00 "},
    });
}

TEST(NumberToWords, Arabic)
{
    // The fraction is read as hundredths, so 1.5 ends in the word for fifty and 1.05 in the word
    // for five.
    expectWords("AR", {
        {0, "صفر"}, {1, "واحد"}, {2, "اثنان"}, {3000, "ثلاثة آلاف "}, {1001, "ألف و واحد "}, {2000, "ألفا "},
        {25, "خمسة و عشرون "},
        {1.5, "واحد  و خمسون"},
        {1.05, "واحد  و خمسة"},
    });
    // 12.34 has no exact double, so the 34 also shows that splitting off the fraction loses no
    // hundredth.
    NumberToArabicWord converter(12.34);
    EXPECT_EQ(converter.integerPart(), 12u);
    EXPECT_EQ(converter.fractionPart(), 34u);
}

TEST(NumberToWords, NegativeAmountsGiveNothing)
{
    // The amount has a fraction so that languages which write hundredths are also held to an empty
    // result.
    for (const char* language : {"UKR", "GER", "ENG", "ESP", "FR_FR", "FR_BE", "FR_CH", "ITA", "AR", "TR"})
        EXPECT_TRUE(numberToWords(-12.5, QString::fromLatin1(language)).isEmpty()) << language;
}
