// TessoraEvaluationCore: the evaluation code that the program and the report library share, without
// Qt (plain C++20 over Little CMS and tinyxml2).
//
//   ReferenceFile.h            reference data: rows with colour-class predicates, CGATS and CxF3
//                              reading (never rewriting the file), CGATS.17 writing, channel info
//   ChartLayoutOrientation.h   patch order of each chart layout; ReferenceFile::setAtIndex and
//                              setAtLayoutPosition find the reference row of a measured patch
//   ReferenceColourTransforms.h  RGB, CMYK and XYZ to Lab for files without Lab values
//   ColourDifference.h         ΔE*ab, CMC(1:1), CMC(2:1), ΔE94, CIEDE2000 by formula id (Little CMS)
//   MeasurementStatistics.h    per-patch and per-class differences, media-relative values, summaries
//   vltcore::ToleranceRecord.h          the thresholds of one tolerance set, by their file keys
//   ToleranceChecker.h         verdicts per patch, criterion and overall; createToleranceChecker
//   FograPSD2022ToleranceChecker.h, G7ToleranceCheckers.h   the FOGRA PSD 2022 and G7 checkers
//   NativeMeasurementFile.h    the binary measurement file (bounded reader, atomic writer)
//   MScore.h                   profile smoothness score and repeatability figures
#pragma once

#include "evaluationcore/ChartLayoutOrientation.h"
#include "evaluationcore/ColourDifference.h"
#include "evaluationcore/FograPSD2022ToleranceChecker.h"
#include "evaluationcore/G7ToleranceCheckers.h"
#include "evaluationcore/MeasurementStatistics.h"
#include "evaluationcore/NativeMeasurementFile.h"
#include "evaluationcore/ReferenceColourTransforms.h"
#include "evaluationcore/ReferenceFile.h"
#include "evaluationcore/ToleranceChecker.h"
