/*
 * Judges a measurement against up to four groups of criteria, each of which can be switched off.
 * One table ties an id to its statistic, its threshold and the kind of comparison; the methods
 * that take an id look it up through criterion(), and checkOverall walks the whole table.
 * checkPatch does not use the table: it compares the values of a single patch with the limits
 * directly, so a change to a threshold or to its strictness has to be made in both places.
 */
#include "evaluationcore/FograPSD2022ToleranceChecker.h"

#include <array>
#include <cmath>

namespace {

enum Group { CP, VP, MA, MR };

struct Criterion {
    int id;
    Group group;
    double (*value)(const MeasurementStatistics&);
    // A pointer to a member, so the table can be constant while the number is read from the
    // checker's own limits at the time of the check.
    float vltcore::ToleranceRecord::*threshold;
    bool strict; // "<" instead of "≤"
};

using S = MeasurementStatistics;
constexpr float quantileFraction = 0.95f;

// Rows must stay in id order without gaps, because criterion() finds them by position: id 31 is at
// index 9. A new row also needs the array size and the range in criterion() changed.
const std::array<Criterion, 22> criteria{{
    {22, CP, [](const S& s) { return s.maxPaperDeltaE; }, &vltcore::ToleranceRecord::cp_paperWhiteTotalError, false},
    {23, CP, [](const S& s) { return s.maxDeltaE; }, &vltcore::ToleranceRecord::cp_maximumTotalError, false},
    {24, CP, [](const S& s) { return s.avgDeltaE; }, &vltcore::ToleranceRecord::cp_averageTotalError, false},
    {25, CP, [](const S& s) { return s.maxGreyDeltaCh; }, &vltcore::ToleranceRecord::cp_grayBalanceError, false},
    {26, CP, [](const S& s) { return s.avgGreyDeltaCh2; }, &vltcore::ToleranceRecord::cp_averageGrayBalanceError, false},
    {27, CP, [](const S& s) { return s.maxPrimSecDeltaH; }, &vltcore::ToleranceRecord::cp_primaryColorsDeltaHTotalError, false},
    {28, CP, [](const S& s) { return s.maxPrimSecDeltaE; }, &vltcore::ToleranceRecord::cp_primaryColorsTotalError, false},
    {29, VP, [](const S& s) { return s.maxPaperDeltaE; }, &vltcore::ToleranceRecord::vp_paperWhiteTotalError, false},
    {30, VP, [](const S& s) { return s.avgNonBoundaryDeltaE; }, &vltcore::ToleranceRecord::vp_averageNoBoundaryColorsError, false},
    {31, VP, [](const S& s) { return s.quantileNoBoundaryColors(quantileFraction); },
        &vltcore::ToleranceRecord::vp_95thPercentileNoBoundaryColors, false},
    {32, VP, [](const S& s) { return s.maxGreyDeltaCh; }, &vltcore::ToleranceRecord::vp_grayBalanceError, false},
    {33, VP, [](const S& s) { return s.avgGreyDeltaCh2; }, &vltcore::ToleranceRecord::vp_averageGrayBalanceError, false},
    {34, MA, [](const S& s) { return s.maxPaperDeltaE; }, &vltcore::ToleranceRecord::ma_paperWhiteTotalError, true},
    {35, MA, [](const S& s) { return s.maxDeltaE; }, &vltcore::ToleranceRecord::ma_maximumTotalError, true},
    {36, MA, [](const S& s) { return s.avgDeltaE; }, &vltcore::ToleranceRecord::ma_averageTotalError, true},
    {37, MA, [](const S& s) { return S::quantile(s.evaluatedDeltaE, quantileFraction); },
        &vltcore::ToleranceRecord::ma_95thPercentile, true},
    {38, MA, [](const S& s) { return s.maxGreyDeltaCh; }, &vltcore::ToleranceRecord::ma_grayBalanceError, false},
    {39, MR, [](const S& s) { return s.avgRelativeDeltaE; }, &vltcore::ToleranceRecord::mr_averageTotalError, true},
    {40, MR, [](const S& s) { return S::quantile(s.relativeDeltaE, quantileFraction); },
        &vltcore::ToleranceRecord::mr_95thPercentile, true},
    {41, MR, [](const S& s) { return s.maxRelativeGreyDeltaCh; }, &vltcore::ToleranceRecord::mr_grayBalanceError, false},
    {42, MR, [](const S& s) { return s.lastPaperDeltaE; }, &vltcore::ToleranceRecord::mr_whitepoint, true},
    {43, MR, [](const S& s) { return s.darkPointDeltaL; }, &vltcore::ToleranceRecord::mr_blackpoint, true},
}};

const Criterion* criterion(int id)
{
    // The range is tested before the subtraction is used, since a negative index would turn into a
    // huge one.
    return id >= 22 && id <= 43 ? &criteria[static_cast<std::size_t>(id - 22)] : nullptr;
}

int roundHalfUp(double v)
{
    // 254.5 gives 255 and 254.4 gives 254. Casting a double outside the range of int is undefined,
    // so large values and NaN, which fails both comparisons, give -1000000, which is neither 0 nor
    // 255.
    return v > -1e6 && v < 1e6 ? static_cast<int>(std::floor(v + 0.5)) : -1000000;
}

} // namespace

bool FograPSD2022ToleranceChecker::groupEnabled(int id) const
{
    const Criterion* c = criterion(id);
    if (!c)
        return false;
    switch (c->group) {
    case CP: return groups.cp;
    case VP: return groups.vp;
    case MA: return groups.ma;
    case MR: return groups.mr;
    }
    return false;
}

double FograPSD2022ToleranceChecker::statistic(int id) const
{
    const Criterion* c = criterion(id);
    return c ? c->value(statistics) : 0.0;
}

bool FograPSD2022ToleranceChecker::checkValue(int id, double value) const
{
    const Criterion* c = criterion(id);
    if (!c || !groupEnabled(id))
        return true;
    const double threshold = limits.*(c->threshold);
    // With a threshold of 3.0, a value of 3.0 passes id 23 but fails the strict id 35. NaN fails
    // both kinds, as neither comparison holds.
    return c->strict ? value < threshold : value <= threshold;
}

int FograPSD2022ToleranceChecker::checkCriterion(int id, bool* isCriterion) const
{
    if (isCriterion)
        *isCriterion = criterion(id) != nullptr && groupEnabled(id);
    if (!criterion(id))
        return VerdictPassed;
    return checkValue(id, statistic(id)) ? VerdictPassed : VerdictFailed;
}

std::string FograPSD2022ToleranceChecker::toleranceText(int id, bool* isCriterion) const
{
    const Criterion* c = criterion(id);
    // The text is returned for a disabled group too; this flag is what tells the caller that the
    // criterion does not count.
    if (isCriterion)
        *isCriterion = c != nullptr && groupEnabled(id);
    if (!c)
        return {};
    return std::string(c->strict ? "< " : "\u2264 ") + toleranceNumber(limits.*(c->threshold));
}

int FograPSD2022ToleranceChecker::checkOverall() const
{
    // Ends at the first failure. checkValue passes the rows of disabled groups, so with all four
    // groups off the verdict is passed.
    for (const Criterion& c : criteria)
        if (!checkValue(c.id, c.value(statistics)))
            return VerdictFailed;
    return VerdictPassed;
}

int FograPSD2022ToleranceChecker::checkPatch(int patchIndex, const ReferenceFileSet* row) const
{
    // The owner is needed as well as the row, because hasRgb is read from it below.
    if (!row || !row->owner)
        return VerdictPassed;
    const double d = patchDeltaE(patchIndex);
    const double c = valueAt(statistics.greyDeltaChByPatch, patchIndex);
    const double h = valueAt(statistics.primSecDeltaH, patchIndex);
    const bool rgbFile = row->owner->hasRgb;
    const int R = roundHalfUp(row->red), G = roundHalfUp(row->green), B = roundHalfUp(row->blue);

    const bool paperWhite = (row->cyan == 0 && row->magenta == 0 && row->yellow == 0 && row->black == 0) || row->isRgbWhite();
    // Equal RGB values count as grey after rounding, so 127.6, 128.0 and 128.3 match. The ends 0
    // and 255 are excluded here: black is handled by dark, white by paperWhite.
    const bool grey = (rgbFile && R == G && G == B && R != 0 && R != 255) || row->isGrayBalancePatch();
    const bool primSec = rgbFile && ((R == 255 && G == 0 && B == 0) || (R == 0 && G == 255 && B == 0) || (R == 0 && G == 0 && B == 255))
        ? true
        : row->isPrimaryOrSecondary();
    const bool boundary = row->isBoundaryColor();
    const bool dark = (rgbFile && R == 0 && G == 0 && B == 0) || row->isBlackOrOverprint();
    const vltcore::ToleranceRecord& t = limits;

    bool fail = false;
    // The table's "≤" becomes ">" for a failure. The maximum applies to a patch of whatever kind,
    // the other limits to their own kind. The limits on averages have no counterpart for a single
    // patch.
    if (groups.cp)
        fail = fail || (paperWhite && d > t.cp_paperWhiteTotalError) || (grey && c > t.cp_grayBalanceError)
            || (primSec && (d > t.cp_primaryColorsTotalError || h > t.cp_primaryColorsDeltaHTotalError))
            || d > t.cp_maximumTotalError;
    // The percentile limit is applied to the single patch here, so a patch can fail although the
    // percentile criterion of the whole measurement passes.
    if (groups.vp)
        fail = fail || (paperWhite && d > t.vp_paperWhiteTotalError) || (grey && c > t.vp_grayBalanceError)
            || (!boundary && d > t.vp_95thPercentileNoBoundaryColors);
    // The strict limits fail on equality, hence ">="; grey balance keeps ">". Of the maximum and
    // the percentile limit the smaller one decides: with 5 and 3, a difference of 4 fails.
    if (groups.ma)
        fail = fail || (paperWhite && d >= t.ma_paperWhiteTotalError) || (grey && c > t.ma_grayBalanceError)
            || d >= t.ma_maximumTotalError || d >= t.ma_95thPercentile;
    if (groups.mr) {
        // Both branches fail the patch; the second is reached when no limit for a special kind was
        // broken. Its negated "<" also holds for a NaN difference, where ">=" would not.
        if ((paperWhite && d >= t.mr_whitepoint) || (grey && c > t.mr_grayBalanceError) || (dark && d >= t.mr_blackpoint))
            fail = true;
        else if (!(d < t.mr_95thPercentile))
            fail = true;
    }
    return fail ? VerdictFailed : VerdictPassed;
}
