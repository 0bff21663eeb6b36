/*
 * Turns the unit's verification reply into a verdict: the text is cut at carriage returns, and two
 * of its lines are checked field by field against one limit.
 */
#include "chart/calibration/SensingUnitVerification.h"

#include "foundation/Constants.h"

#include <QStringList>

namespace {

// Inclusive: a field of 6 still passes, 7 does not.
constexpr int kLargestDeviation = 6;

bool deviationsWithinLimit(const QString& line)
{
    for (const QString& field : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool number = false;
        const int value = field.toInt(&number, 10);
        // A field that is no number reads as 0, as the unit's own display shows it.
        if ((number ? value : 0) > kLargestDeviation)
            return false;
    }
    return true;
}

} // namespace

SensingUnitVerdict judgeSensingUnitVerification(const QString& reply)
{
    const QStringList parts = reply.split(QLatin1Char('\r'), Qt::SkipEmptyParts);
    // The size test also guards the two at() calls below, which need at least six parts.
    if (reply == Constants::TargetCalibrationFailed || parts.size() < 6)
        return SensingUnitVerdict::Failed;
    return deviationsWithinLimit(parts.at(4)) && deviationsWithinLimit(parts.at(5)) ? SensingUnitVerdict::Calibrated
                                                                                    : SensingUnitVerdict::CalibrationNecessary;
}
