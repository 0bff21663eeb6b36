/*
 * Sorts patches into colour classes by comparing their device values with fixed lists, steps or a
 * curve. Each test stands alone and keeps no state, and the classes overlap: paper is also a black
 * tint, a boundary colour and a G7 grey. The tests treat fractions differently: some compare the
 * values exactly, the boundary and RGB tests round first, and the special greys cut the fraction
 * off. An absent value is NaN, which equals nothing, so the comparisons reject it without a
 * separate check in nearly all tests.
 */
#include "vltcore/PatchClasses.h"

#include <array>
#include <cmath>

namespace vltcore {
namespace {

// Exact comparison: 99.9 does not count as 100, and a NaN in any channel gives false.
bool cmyk(const PatchDeviceValues& v, double c, double m, double y, double k)
{
    return v.c == c && v.m == m && v.y == y && v.k == k;
}

template <std::size_t N>
bool cmykAnyOf(const PatchDeviceValues& v, const std::array<std::array<double, 4>, N>& list)
{
    for (const auto& e : list)
        if (cmyk(v, e[0], e[1], e[2], e[3]))
            return true;
    return false;
}

// v + 0.5 truncated; NaN stays NaN so that it matches nothing.
double rounded(double v)
{
    return std::isnan(v) ? v : std::trunc(v + 0.5);
}

// Unlike rounded, 75.9 becomes 75 here, not 76.
double floored(double v)
{
    return std::floor(v);
}

// Expects values already rounded to whole numbers, since the steps are compared exactly. Black is
// not looked at; the caller has to settle it first.
bool isBoundaryCmy(double c, double m, double y)
{
    auto isStep = [](double t) { return t == 10 || t == 20 || t == 40 || t == 70 || t == 100; };
    if (c == 0 && m == 0 && y == 0)
        return true;
    // One colour alone, or two equal with the third at 0.
    if ((m == 0 && y == 0 && isStep(c)) || (c == 0 && y == 0 && isStep(m)) || (c == 0 && m == 0 && isStep(y)))
        return true;
    if ((y == 0 && c == m && isStep(c)) || (m == 0 && c == y && isStep(c)) || (c == 0 && m == y && isStep(m)))
        return true;
    // One colour at 100, a second at 40 and the third at 0, in all six arrangements.
    static constexpr std::array<std::array<double, 3>, 6> MixedSolids = {
        {{40, 100, 0}, {100, 40, 0}, {40, 0, 100}, {100, 0, 40}, {0, 40, 100}, {0, 100, 40}}};
    for (const auto& e : MixedSolids)
        if (c == e[0] && m == e[1] && y == e[2])
            return true;
    return false;
}

} // namespace

bool isPaper(const PatchDeviceValues& v)
{
    return cmyk(v, 0, 0, 0, 0);
}

bool isPrimaryOrSecondary(const PatchDeviceValues& v)
{
    static constexpr std::array<std::array<double, 4>, 6> List = {
        {{100, 0, 0, 0}, {0, 100, 0, 0}, {0, 0, 100, 0}, {100, 100, 0, 0}, {100, 0, 100, 0}, {0, 100, 100, 0}}};
    return cmykAnyOf(v, List);
}

// Cyan must exceed equal magenta and yellow, by less than 10 points for cyan from 10 to 20 and by
// less than 20 above that. So 20/11/11 and 40/30/30 match, 20/10/10 and 40/20/20 do not, and cyan
// below 10 never does.
bool isGrayBalancePatch(const PatchDeviceValues& v)
{
    if (!(v.k == 0 && v.m == v.y && v.c > v.m))
        return false;
    return (v.c <= 20 && v.c >= 10 && v.m > v.c - 10) || (v.c > 20 && v.m > v.c - 20);
}

bool isBlackPoint(const PatchDeviceValues& v)
{
    static constexpr std::array<std::array<double, 4>, 5> List = {
        {{0, 0, 0, 100}, {100, 100, 100, 0}, {100, 0, 0, 100}, {0, 100, 0, 100}, {0, 0, 100, 100}}};
    return cmykAnyOf(v, List);
}

// With full black only a single solid colour beside it counts, so black 100 alone is not a
// boundary colour. With black at 0 the CMY values decide, and any other black value gives false.
bool isBoundaryColor(const PatchDeviceValues& v)
{
    const double c = rounded(v.c), m = rounded(v.m), y = rounded(v.y), k = rounded(v.k);
    if (k == 100)
        return (c == 100 && m == 0 && y == 0) || (c == 0 && m == 100 && y == 0) || (c == 0 && m == 0 && y == 100);
    return k == 0 && isBoundaryCmy(c, m, y);
}

// Black itself is not compared with a number, so its NaN has to be excluded by hand. Black 0
// passes as well, which makes paper a tint.
bool isBlackTint(const PatchDeviceValues& v)
{
    return v.c == 0 && v.m == 0 && v.y == 0 && !std::isnan(v.k);
}

bool isBlackSolid(const PatchDeviceValues& v)
{
    return cmyk(v, 0, 0, 0, 100);
}

bool isCmySolid(const PatchDeviceValues& v)
{
    static constexpr std::array<std::array<double, 4>, 3> List = {{{100, 0, 0, 0}, {0, 100, 0, 0}, {0, 0, 100, 0}}};
    return cmykAnyOf(v, List);
}

bool isOverprintSolid(const PatchDeviceValues& v)
{
    static constexpr std::array<std::array<double, 4>, 3> List = {{{100, 100, 0, 0}, {100, 0, 100, 0}, {0, 100, 100, 0}}};
    return cmykAnyOf(v, List);
}

// Magenta and yellow must each lie within 1 point of the value the curve gives for cyan. For cyan
// 50 that is 37.35 - 1.025 + 3.675 = 40, so 50/40/40 matches and 50/42/42 does not.
bool isG7Gray(const PatchDeviceValues& v)
{
    if (v.k != 0)
        return false;
    const double c = v.c;
    const float g = static_cast<float>(0.747 * c - 0.00041 * c * c + 0.0000294 * c * c * c);
    return std::fabs(v.m - g) <= 1.0 && std::fabs(v.y - g) <= 1.0;
}

// Fractions are cut off before the pairs are compared: 25.5/18.7/18.2 becomes 25/18/18 and
// matches.
bool isSpecialGray(const PatchDeviceValues& v)
{
    const double c = floored(v.c), m = floored(v.m), y = floored(v.y), k = floored(v.k);
    if (!(k == 0 && m == y))
        return false;
    static constexpr std::array<std::array<double, 2>, 7> Pairs = {
        {{3, 2}, {10, 7}, {25, 19}, {25, 18}, {50, 40}, {90, 85}, {100, 100}}};
    for (const auto& e : Pairs)
        if (c == e[0] && m == e[1])
            return true;
    return false;
}

bool isGray756666(const PatchDeviceValues& v)
{
    return floored(v.c) == 75 && floored(v.m) == 66 && floored(v.y) == 66 && floored(v.k) == 0;
}

bool isRgbPaper(const PatchDeviceValues& v)
{
    return v.hasRgb && rounded(v.r) == 255 && rounded(v.g) == 255 && rounded(v.b) == 255;
}

// Equal channels after rounding, with black (0) and white (255) left out, so no patch is both an
// RGB grey and RGB paper or RGB black.
bool isRgbGray(const PatchDeviceValues& v)
{
    const double r = rounded(v.r);
    return v.hasRgb && r == rounded(v.g) && r == rounded(v.b) && r != 0 && r != 255;
}

bool isRgbPrimary(const PatchDeviceValues& v)
{
    const double r = rounded(v.r), g = rounded(v.g), b = rounded(v.b);
    return v.hasRgb && ((r == 255 && g == 0 && b == 0) || (r == 0 && g == 255 && b == 0) || (r == 0 && g == 0 && b == 255));
}

bool isRgbBlack(const PatchDeviceValues& v)
{
    return v.hasRgb && rounded(v.r) == 0 && rounded(v.g) == 0 && rounded(v.b) == 0;
}

} // namespace vltcore
