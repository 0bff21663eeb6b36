/*
 * Sorts the differences in ascending order, so that the best and worst patches are simply the
 * front and back of one list, and computes the same figures for the whole and both parts.
 */
#include "tools/DeltaESummary.h"

#include <algorithm>
#include <cmath>

namespace {

DeltaEGroup groupOf(std::vector<double>::const_iterator first, std::vector<double>::const_iterator last)
{
    DeltaEGroup group;
    group.count = int(last - first);
    // The worst part of a single patch is empty; it keeps its zeros instead of dividing by zero.
    if (group.count == 0)
        return group;
    double sum = 0;
    for (auto it = first; it != last; ++it) {
        sum += *it;
        group.maximum = std::max(group.maximum, *it);
    }
    group.mean = sum / group.count;
    double squares = 0;
    for (auto it = first; it != last; ++it)
        squares += (*it - group.mean) * (*it - group.mean);
    group.deviation = std::sqrt(squares / group.count);
    return group;
}

} // namespace

DeltaESummary summarizeDeltaE(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const int n = int(values.size());
    // 16 patches give 1.6, rounded to 2 worst and 14 best; 3 give 0.3, raised to 1.
    const int worst = n < 2 ? 0 : std::max(1, int(std::lround(n * 0.1)));
    DeltaESummary summary;
    summary.total = groupOf(values.cbegin(), values.cend());
    summary.best90 = groupOf(values.cbegin(), values.cend() - worst);
    summary.worst10 = groupOf(values.cend() - worst, values.cend());
    return summary;
}
