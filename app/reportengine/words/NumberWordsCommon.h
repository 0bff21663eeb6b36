// Shared by the converters of NumberToWords: the scale walk over powers of ten.
#pragma once

#include <QtGlobal>

namespace numberwords {

// Largest whole value the 64-bit converters take.
constexpr double kMaxWhole = 9.0e18;

inline qint64 powerOfTen(int power)
{
    qint64 result = 1;
    while (power-- > 0)
        result *= 10;
    return result;
}

struct ScaleStep {
    int power = 0;
    qint64 count = 0;
};

// The largest of the powers (ascending) whose quotient is not zero, with that quotient.
template <int N>
ScaleStep leadingScale(qint64 whole, const int (&powers)[N])
{
    ScaleStep step;
    for (int power : powers) {
        const qint64 count = whole / powerOfTen(power);
        if (count == 0)
            break;
        step = {power, count};
    }
    return step;
}

} // namespace numberwords
