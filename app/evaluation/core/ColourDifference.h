// Colour differences by the formula ids of the tolerance sets, all from Little CMS. The reference
// (standard) Lab is the first argument of the asymmetric formulas.
#pragma once

#include "evaluationcore/ReferenceFile.h"

enum ColourDifferenceFormula {
    DeltaE76 = 0,
    DeltaCmc11 = 1,
    DeltaCmc21 = 2,
    DeltaE94 = 3,
    DeltaE2000 = 4,
};

// 0 for an unknown formula id.
double colourDifference(int formula, const LabValue& reference, const LabValue& measured);
