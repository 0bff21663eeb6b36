#include "foundation/TypedDoubleSpinBox.h"

#include "foundation/TypedNumber.h"

#include <algorithm>

namespace {

bool isDecimalSign(QChar ch)
{
    return ch == QLatin1Char('.') || QString(ch) == numberLocale().decimalPoint();
}

// Digits after the decimal sign, or 0 without one.
qsizetype decimalsOf(const QString& typed)
{
    for (qsizetype i = typed.size() - 1; i >= 0; --i)
        if (isDecimalSign(typed.at(i)))
            return typed.size() - 1 - i;
    return 0;
}

} // namespace

TypedDoubleSpinBox::TypedDoubleSpinBox(QWidget* parent)
    : QDoubleSpinBox(parent)
{
}

QString TypedDoubleSpinBox::numberPart(const QString& input) const
{
    QString typed = input;
    if (!prefix().isEmpty() && typed.startsWith(prefix()))
        typed.remove(0, prefix().size());
    if (!suffix().isEmpty() && typed.endsWith(suffix()))
        typed.chop(suffix().size());
    return typed.trimmed();
}

QValidator::State TypedDoubleSpinBox::validate(QString& input, int& /*pos*/) const
{
    const QString typed = numberPart(input);
    const bool signAllowed = minimum() < 0;
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const QChar ch = typed.at(i);
        const bool sign = i == 0 && signAllowed && (ch == QLatin1Char('-') || ch == QLatin1Char('+'));
        // Group separators and exponents are refused: "1.000" is no thousand and no one.
        if (!ch.isDigit() && !isDecimalSign(ch) && !sign)
            return QValidator::Invalid;
    }
    if (decimalsOf(typed) > decimals())
        return QValidator::Invalid;
    const std::optional<double> value = typedNumber(typed);
    if (!value)
        // No digit yet (empty, a sign, a decimal sign): a number may still follow.
        return std::none_of(typed.cbegin(), typed.cend(), [](QChar ch) { return ch.isDigit(); })
            ? QValidator::Intermediate
            : QValidator::Invalid;
    // More digits only take a number further from zero.
    if ((*value > maximum() && *value >= 0) || (*value < minimum() && *value < 0))
        return QValidator::Invalid;
    return *value < minimum() || *value > maximum() ? QValidator::Intermediate : QValidator::Acceptable;
}

double TypedDoubleSpinBox::valueFromText(const QString& text) const
{
    return typedNumber(numberPart(text)).value_or(value());
}

QString TypedDoubleSpinBox::textFromValue(double number) const
{
    return numberLocale().toString(number, 'f', decimals());
}

void TypedDoubleSpinBox::fixup(QString& input) const
{
    const std::optional<double> typed = typedNumber(numberPart(input));
    if (typed)
        input = prefix() + textFromValue(std::clamp(*typed, minimum(), maximum())) + suffix();
}
