// Statistic lists with a chosen 95 % quantile, for the checker tests of the program's evaluation
// core and of the report library, which share one set of checkers. Header-only.
#pragma once

#include "evaluationcore/MeasurementStatistics.h"

namespace tessora::test {

// A list whose 95 % quantile (the 19th smallest of 20) is `value`.
inline MeasurementStatistics::Values QuantileList(double value)
{
    MeasurementStatistics::Values values;
    for (int k = 1; k <= 18; ++k)
        values.push_back(value * k / 100.0);
    values.push_back(value);
    values.push_back(value + 100);
    return values;
}

} // namespace tessora::test
