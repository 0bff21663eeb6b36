// Colour differences by the formula ids of the tolerance sets, all from Little CMS. The reference
// (standard) Lab is the first argument of the asymmetric formulas.
#pragma once

#include "evaluationcore/ReferenceFile.h"

#include "vltcore/ToleranceRecord.h"

// By vltcore::ColorDistanceFormula; 0 for an unknown formula id.
double colourDifference(int formula, const LabValue& reference, const LabValue& measured);
