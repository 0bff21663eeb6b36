// Amounts spelled out in words, one converter per language.
#pragma once

#include <QString>

// Codes: "UKR", "GER", "ENG", "ESP", "FR_FR", "FR_BE", "FR_CH", "ITA", "AR", "TR"; any other code
// gives English. Negative amounts (and NaN) give the empty text in every language.
QString numberToWords(double value, const QString& language);

QString englishToWords(double value);
QString germanToWords(double value, bool innerCall = false);
QString italianToWords(double value);
// variant 0 France, 1 Belgium, 2 Switzerland
QString frenchToWords(int value, int variant);
QString spanishToWords(double value);
QString turkishToWords(double value);
QString ukrainianToWords(double value);
QString arabicToWords(double value);
