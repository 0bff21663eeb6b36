/*
 * Judges a measurement against the G7 limits. g7Criterion pairs an id with its statistic and
 * threshold, and criterionFails and formatTolerance turn that pair into a test and a text. The
 * targeted checker decides which ids count: its own list plus whatever colourSpaceIds() supplies,
 * which is where the proof and press variants differ. Patches are judged separately, by the kind
 * of colour in their reference row, and the proof variant adds a limit for patches of all kinds.
 */
#include "evaluationcore/G7ToleranceCheckers.h"

#include <algorithm>

namespace {

constexpr float quantileFraction = 0.95f;
// An id in these lists needs a case in g7Criterion. Without one it would be reported as a
// criterion, yet have an empty tolerance text and never fail.
constexpr std::initializer_list<int> targetedIds{4, 15, 16, 17, 18, 19, 20, 21};
constexpr std::initializer_list<int> proofIds{0, 1, 8};
constexpr std::initializer_list<int> pressIds{0, 8};

struct G7Criterion {
    double value;
    float threshold;
};

} // namespace

// The statistic and threshold of a G7 criterion id; false for an id outside the table.
static bool g7Criterion(const MeasurementStatistics& s, const vltcore::ToleranceRecord& t, int id, G7Criterion& out)
{
    switch (id) {
    case 0: out = {s.avgDeltaE, t.averageTotalError}; return true;
    case 1: out = {s.maxDeltaE, t.maximumTotalError}; return true;
    case 4: out = {s.maxPaperDeltaE, t.paperWhiteTotalError}; return true;
    // The quantile is computed from the list at each call; the other cases read a stored figure.
    case 8: out = {MeasurementStatistics::quantile(s.evaluatedDeltaE, quantileFraction), t.deviationBest90Error}; return true;
    case 15: out = {s.avgWeightedDeltaL, t.averageWDeltaLstarError}; return true;
    case 16: out = {s.maxWeightedDeltaL, t.maximumWDeltaLstarError}; return true;
    case 17: out = {s.avgWeightedDeltaCh, t.averageWDeltaChError}; return true;
    case 18: out = {s.maxWeightedDeltaCh, t.maximumWDeltaChError}; return true;
    case 19: out = {s.maxPrimaryDeltaE, t.primaryColorsTotalError}; return true;
    case 20: out = {s.maxSecondaryDeltaE, t.secondaryColorsTotalError}; return true;
    case 21: out = {s.maxBlackDeltaE, t.blackColorTotalError}; return true;
    default: return false;
    }
}

bool G7MPFGrayscaleToleranceChecker::criterionFails(int id) const
{
    G7Criterion c{};
    // g7Criterion must come first, as it fills c. An unknown id does not fail, and a value equal
    // to the threshold passes, in line with the "≤" of the text.
    return g7Criterion(statistics, limits, id, c) && c.value > static_cast<double>(c.threshold);
}

std::string G7MPFGrayscaleToleranceChecker::formatTolerance(int id) const
{
    G7Criterion c{};
    return g7Criterion(statistics, limits, id, c) ? "\u2264" + toleranceNumber(c.threshold) : std::string();
}

// ---- Targeted

int G7MPFTargetedToleranceChecker::checkPatch(int patchIndex, const ReferenceFileSet* row) const
{
    if (!row)
        return VerdictPassed;
    const double d = patchDeltaE(patchIndex);
    const double C = row->cyan, M = row->magenta, Y = row->yellow, K = row->black;
    const bool g7Grey = row->matchesG7GrayBalance();
    // Covers the whole black ramp, paper white (K 0) and solid black (K 100) included. A row of
    // 0/0/0/50 is tested for weighted delta L alone, unless it also matches one of the other
    // kinds.
    const bool kOnly = C == 0 && M == 0 && Y == 0;
    const vltcore::ToleranceRecord& t = limits;
    if ((g7Grey || kOnly) && valueAt(statistics.weightedDeltaL, patchIndex) > t.maximumWDeltaLstarError)
        return VerdictFailed;
    if (g7Grey && valueAt(statistics.weightedDeltaCh, patchIndex) > t.maximumWDeltaChError)
        return VerdictFailed;
    if (kOnly && K == 0 && d > t.paperWhiteTotalError)
        return VerdictFailed;
    if (row->isPrimary() && d > t.primaryColorsTotalError)
        return VerdictFailed;
    if (kOnly && K == 100 && d > t.blackColorTotalError)
        return VerdictFailed;
    if (row->isSecondary() && d > t.secondaryColorsTotalError)
        return VerdictFailed;
    return VerdictPassed;
}

bool G7MPFTargetedToleranceChecker::isCriterion(int id) const
{
    auto in = [id](std::initializer_list<int> ids) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
    return in(targetedIds) || in(colourSpaceIds());
}

std::string G7MPFTargetedToleranceChecker::toleranceText(int id, bool* criterion) const
{
    const bool mine = isCriterion(id);
    if (criterion)
        *criterion = mine;
    // An id the table knows still gives no text if this checker does not judge it, as with id 1
    // when the press ids apply.
    return mine ? formatTolerance(id) : std::string();
}

int G7MPFTargetedToleranceChecker::checkCriterion(int id, bool* criterion) const
{
    const bool mine = isCriterion(id);
    if (criterion)
        *criterion = mine;
    return mine && criterionFails(id) ? VerdictFailed : VerdictPassed;
}

int G7MPFTargetedToleranceChecker::checkOverall() const
{
    for (std::initializer_list<int> ids : {targetedIds, colourSpaceIds()})
        for (int id : ids)
            if (criterionFails(id))
                return VerdictFailed;
    return VerdictPassed;
}

// ---- Colour space, proof

int G7MPFColorspaceProofToleranceChecker::checkPatch(int patchIndex, const ReferenceFileSet* row) const
{
    // The qualified name calls the targeted test; a plain call would recurse. A missing row passes
    // there, so the maximum below is still applied to it.
    if (G7MPFTargetedToleranceChecker::checkPatch(patchIndex, row) == VerdictFailed)
        return VerdictFailed;
    return patchDeltaE(patchIndex) > limits.maximumTotalError ? VerdictFailed : VerdictPassed;
}

std::initializer_list<int> G7MPFColorspaceProofToleranceChecker::colourSpaceIds() const
{
    // Returning the list is valid because its array has static storage; a list written in the
    // return statement would dangle.
    return proofIds;
}

// ---- Colour space, press

std::initializer_list<int> G7MPFColorspacePressToleranceChecker::colourSpaceIds() const
{
    // Without id 1 a lone outlier weighs little: one patch at 10 among 99 at 1 gives an average of
    // 1.09.
    return pressIds;
}
