// Amounts in Arabic words: the whole part by groups of three digits, then the hundredths.
#pragma once

#include <QObject>
#include <QString>

class NumberToArabicWord : public QObject {
    Q_OBJECT

public:
    explicit NumberToArabicWord(double value, QObject* parent = nullptr);

    QString toWords() const;
    // n from 0 to 999; level -1 for the hundredths, 0 for the units, 1 thousands, ...
    QString groupToWords(int n, int level, quint64 higherPart) const;

    quint64 integerPart() const { return m_integer; }
    quint64 fractionPart() const { return m_fraction; }

private:
    double m_value;
    quint64 m_integer = 0;
    quint64 m_fraction = 0;
};
