// A measured chart compared with its reference patch by patch and by patch class (paper white,
// primaries and secondaries, grey balance, black, non-boundary colours, dark patches), absolute and
// relative to the paper white, with the averages and maxima the print-standard checkers read.
// Nothing here decides pass or fail. Summary values of -1.0 mean "not computed".
#pragma once

#include "evaluationcore/ReferenceFile.h"

#include "kandrel/records.h"

#include <map>
#include <vector>

class MeasurementStatistics {
public:
    using Values = std::vector<double>;
    using Labs = std::vector<LabValue>;
    using PatchMap = std::map<int, double>; // patch index -> value

    MeasurementStatistics() = default;

    // Fills everything from scratch; the summary step runs only with a channel reference.
    void compute(const ReferenceFile* aim, const ZudiruvTarget* target, const ReferenceFile* channels);
    void summarize();

    static double deltaE(int formula, const LabValue& reference, const LabValue& measured);
    static double deltaH(const LabValue& reference, double L, double a, double b);
    double deltaCh(const LabValue& reference, double L, double a, double b, bool mediaRelative) const;
    // The n-th smallest value, n = count x fraction (single precision, truncated); -1.0 (not
    // computed) when n is 0.
    static double quantile(const Values& values, float fraction);
    double quantileNoBoundaryColors(float fraction) const;
    // Lab relative to a paper white (XYZ scaled so the paper becomes D50 white).
    static LabValue mediaRelative(const LabValue& lab, const LabValue& paper);

    LabValue referencePaperLab{0, 0, 0};
    LabValue measuredPaperLab{0, 0, 0};
    int formula = 0;
    // Leaves out the patches the record holds as not measured, for a measurement that lacks some of
    // its reference's patches; otherwise they are judged as measured black.
    bool measuredPatchesOnly = false;
    Values evaluatedDeltaE;
    Values allDeltaE;
    Values primSecDeltaE;
    Values paperDeltaE;
    Values greyDeltaE;
    Values greyDeltaCh;
    Values greyDeltaCh2;
    Values relativeGreyDeltaCh;
    Values relativeDeltaE;
    Labs measuredLab;
    Labs referenceLab;
    PatchMap weightedDeltaL;
    PatchMap weightedDeltaCh;
    PatchMap primaryDeltaE;
    PatchMap secondaryDeltaE;
    PatchMap blackDeltaE;
    PatchMap nonBoundaryDeltaE;
    PatchMap greyDeltaChByPatch;
    PatchMap primSecDeltaH;
    // Per patch index: the evaluated ΔE of that patch, so that verdicts never depend on how many
    // earlier patches had a reference row.
    PatchMap evaluatedDeltaEByPatch;
    Values greyLadderDeltaE;
    double maxGreyLadderDeltaE = -1.0;
    double grey75DeltaE = -1.0;
    double paperDeltaL = 0, paperDeltaA = 0, paperDeltaB = 0;
    Labs measuredPaperLabs, referencePaperLabs;
    Labs measuredDarkLabs, referenceDarkLabs;
    double avgDeltaE = -1.0, maxDeltaE = -1.0;
    double maxPrimSecDeltaE = -1.0;
    double maxPrimSecDeltaH = -1.0;
    double maxPaperDeltaE = -1.0;
    double avgGreyDeltaE = -1.0;
    double avgGreyDeltaCh = -1.0;
    double avgWeightedDeltaL = -1.0, maxWeightedDeltaL = -1.0;
    double avgWeightedDeltaCh = -1.0, maxWeightedDeltaCh = -1.0;
    double avgBlackDeltaE = -1.0, maxBlackDeltaE = -1.0;
    double avgPrimaryDeltaE = -1.0, maxPrimaryDeltaE = -1.0;
    double avgSecondaryDeltaE = -1.0, maxSecondaryDeltaE = -1.0;
    double avgNonBoundaryDeltaE = -1.0;
    double avgGreyDeltaCh2 = -1.0, maxGreyDeltaCh = -1.0;
    double maxRelativeGreyDeltaCh = -1.0;
    double darkPointDeltaL = 0;
    double lastPaperDeltaE = 0;
    double avgRelativeDeltaE = -1.0;
    bool verticalLayout = false;
    // False when the chart has no usable paper white: the media-relative values stay uncomputed.
    bool mediaRelativeComputed = false;
};

// The measured patch record of a patch index, or null outside the target's rows.
const ZudiruvData* measuredPatch(const ZudiruvTarget& target, int patchIndex, bool columnFirst);

// The media type of a target's job text: 2 means media-relative evaluation.
int targetMediaType(const ZudiruvTarget& target);
