/*
 * Compares one report value with its reference row and returns a verdict together with a message.
 * The row's type picks the comparison: whole and decimal numbers share one templated path, in
 * which limitsOf turns target and margins into absolute limits and checkLimits tests the value
 * against them, while truth values and strings are compared directly. Nothing is kept between
 * calls.
 */
#include "tools/DQTarget.h"

#include <QRegularExpression>

#include <limits>

namespace {

// checkValue returns these as plain integers, so their values are part of its contract.
enum Verdict { Passed = 0, Warning = 1, Error = 2 };

// Double rows whose report value carries a two-letter unit ("ms") or a trailing "OK".
bool carriesTwoLetterSuffix(const QString& name)
{
    // The names are compared exactly, case included, with the row's name after its brackets were
    // removed.
    static const QStringList names{QStringLiteral("Reflection Integration time"),
                                   QStringLiteral("Transmission Integration time"),
                                   QStringLiteral("Repeat Measurement on Reflection Reference White"),
                                   QStringLiteral("Verify Transmission Calibration")};
    return names.contains(name);
}

bool isTrue(const QString& text)
{
    // Any other text counts as false, an empty one too.
    return text.compare(QLatin1String("1"), Qt::CaseInsensitive) == 0
        || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
        || text.compare(QLatin1String("ok"), Qt::CaseInsensitive) == 0;
}

// One row's limits in the row's number kind, with the texts the messages quote.
template <typename Number>
struct Limits {
    Number target;
    Number lowerWarning, upperWarning, lowerError, upperError;
    bool hasLowerWarning, hasUpperWarning, hasLowerError, hasUpperError;
};

// Margins are distances from the target: target 100 with a lower warning margin of 5 and a lower
// error margin of 10 gives the limits 95 and 90.
template <typename Number>
Limits<Number> limitsOf(const ReferenceRow& row, Number target, Number (*margin)(const QVariant&))
{
    Limits<Number> l{};
    l.target = target;
    l.hasLowerWarning = row.hasLowerWarningMargin;
    l.hasUpperWarning = row.hasUpperWarningMargin;
    l.hasLowerError = row.hasLowerErrorMargin;
    l.hasUpperError = row.hasUpperErrorMargin;
    l.lowerWarning = target - margin(row.lowerWarningMargin);
    l.upperWarning = target + margin(row.upperWarningMargin);
    // Without an error margin the error limit falls back to the warning limit, so it always holds
    // a usable number.
    l.lowerError = l.hasLowerError ? target - margin(row.lowerErrorMargin) : l.lowerWarning;
    l.upperError = l.hasUpperError ? target + margin(row.upperErrorMargin) : l.upperWarning;
    return l;
}

QString formatted(qint64 value) { return QString::number(value); }
QString formatted(double value) { return QString::number(value, 'f', 2); }

template <typename Number>
QString rangeText(bool hasLower, Number lower, bool hasUpper, Number upper)
{
    QString text = QLatin1Char('[') + (hasLower ? formatted(lower) : QStringLiteral("*")) + QLatin1Char(';')
        + (hasUpper ? formatted(upper) : QStringLiteral("*")) + QLatin1Char(']');
    // The order matters: the commas become points first, and only then does the separator become a
    // comma. Swapped, the separator would end up as a point too. "[9.50;*]" becomes "[9.50,*]".
    return text.replace(QLatin1Char(','), QLatin1Char('.')).replace(QLatin1Char(';'), QLatin1Char(','));
}

struct LeadTexts {
    QString warningBelow, errorBelow, warningAbove, errorAbove;
};

// The warning margin switches a side on; the error margin only splits that side into warning and
// error. A value exactly on a limit still belongs to the milder verdict.
template <typename Number>
int checkLimits(const Limits<Number>& l, Number measured, const LeadTexts& lead, QString& message)
{
    const QString warningRange = rangeText(l.hasLowerWarning, l.lowerWarning, l.hasUpperWarning, l.upperWarning);
    // A side without a warning margin is not judged, so its error limit is shown as "*" as well.
    const QString errorRange = rangeText(l.hasLowerWarning && l.hasLowerError, l.lowerError,
                                         l.hasUpperWarning && l.hasUpperError, l.upperError);
    const QString down = DQTarget::tr(" (down)\n");
    const QString up = DQTarget::tr(" (up)\n");
    // A two-sided row is checked on both sides: the upper side whenever the lower gave no verdict.
    if (l.hasLowerWarning) {
        // With limits 95 and 90, 93 is a warning and so is 90, while 89 falls through to the error
        // below. Without an error margin everything under 95 is a warning.
        if (measured < l.lowerWarning && (!l.hasLowerError || measured >= l.lowerError)) {
            message = lead.warningBelow + warningRange + down;
            return Warning;
        }
        if (measured < l.lowerError) {
            message = lead.errorBelow + errorRange + down;
            return Error;
        }
    }
    if (l.hasUpperWarning) {
        // The mirror of the lower side: with limits 105 and 110, 110 is still a warning and 111 an
        // error.
        if (measured > l.upperWarning && (!l.hasUpperError || measured <= l.upperError)) {
            message = lead.warningAbove + warningRange + up;
            return Warning;
        }
        if (measured > l.upperError) {
            message = lead.errorAbove + errorRange + up;
            return Error;
        }
    }
    message = DQTarget::tr("OK");
    return Passed;
}

// Target and margin are both 32-bit values widened to 64 bits, so adding or subtracting them
// cannot overflow.
qint64 intMargin(const QVariant& margin) { return margin.toInt(); }
double doubleMargin(const QVariant& margin) { return DQTarget::toDouble(margin); }

} // namespace

double DQTarget::toDouble(const QVariant& value)
{
    return value.toString().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

qint64 DQTarget::leadingInteger(const QString& value)
{
    static const QRegularExpression leading(QStringLiteral("^[+-]?\\d+"));
    const QRegularExpressionMatch match = leading.match(value.trimmed());
    if (!match.hasMatch())
        return 0;
    // The pattern lets through only a sign and digits, so the conversion can fail only because the
    // number is too large.
    bool ok = false;
    const qint64 number = match.captured().toLongLong(&ok);
    if (ok)
        return number;
    // More digits than a 64-bit number holds: the nearest that it does.
    return match.captured().startsWith(QLatin1Char('-')) ? std::numeric_limits<qint64>::min()
                                                         : std::numeric_limits<qint64>::max();
}

int DQTarget::checkValue(ReferenceRow row, QString value, QString& message)
{
    message = tr("OK");
    // A row without a target or type has nothing to compare with and passes, its message staying
    // "OK".
    if (!row.hasTarget || row.type.isEmpty())
        return Passed;
    const QString type = row.type.toLower();
    if (type == QLatin1String("int")) {
        const LeadTexts lead{tr("Warning: value slightly out of range: "), tr("Error: value out of range "),
                             tr("Warning: value slightly out of range: "), tr("Error: value out of range ")};
        return checkLimits(limitsOf<qint64>(row, row.target.toInt(), intMargin), leadingInteger(value), lead,
                           message);
    }
    if (type == QLatin1String("double")) {
        // The two letters go before the number is read: "12.5 ms" becomes "12.5 ", and the trim
        // below drops the space.
        if (carriesTwoLetterSuffix(row.name))
            value.chop(2);
        const LeadTexts lead{tr("Warning: value slightly out of range: "), tr("Error: value out of range: "),
                             tr("Warning: value slightly out of range "), tr("Error: value out of range ")};
        return checkLimits(limitsOf<double>(row, toDouble(row.target), doubleMargin), value.trimmed().toDouble(),
                           lead, message);
    }
    const QString target = row.target.toString();
    if (type == QLatin1String("bool")) {
        // Both sides are reduced to true or false first, so a target "1" accepts "OK" and a target
        // "0" accepts "false".
        if (isTrue(target) == isTrue(value))
            return Passed;
        message = tr("Error: Value doesn't match to: ") + QLatin1Char('\'') + target + QLatin1Char('\'');
        return Error;
    }
    if (type == QLatin1String("string")) {
        // Spaces around the texts are ignored, but case counts.
        if (target.trimmed() == value.trimmed())
            return Passed;
        message = tr("Error: Value doesn't match to: ") + QLatin1Char('\'') + target + QLatin1Char('\'');
        return Error;
    }
    // "empty", "custom" and unknown types are shown, not judged.
    return Passed;
}
