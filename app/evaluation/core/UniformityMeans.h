// The uniformity measure behind both M-Scores (the profile smoothness score of a CGATS file and the
// PQ report's score of a measured test form): the row and column means of a grid of Lab values and
// the mean colour step between neighbouring means.
#pragma once

#include "evaluationcore/ReferenceFile.h"

#include <functional>
#include <optional>
#include <vector>

struct GridMeans {
    std::vector<LabValue> rows;
    std::vector<LabValue> columns;
};

// The means of a rows x columns grid whose patch (row, column) `at` gives; sums in double precision,
// each divided once. An empty grid gives no means.
GridMeans gridMeans(int rows, int columns, const std::function<LabValue(int row, int column)>& at);

// The mean colour difference (a tolerance set's formula id) between neighbouring means; none for
// fewer than two means, where there is no neighbour pair.
std::optional<double> meanNeighbourStep(const std::vector<LabValue>& means, int formula);

// The PQ report's M-Score of a rows x columns grid: 0 without patches; a single row or column leaves
// its term out. Rounded to an integer as the report shows it.
int pqMScore(int rows, int columns, const std::function<LabValue(int row, int column)>& at);

// The rating the PQ report gives an M-Score: "Perfect" from 95, "Very good" from 80, "Good" from 70,
// "Satisfactory" from 60, "Adequate" from 50, else "Poor".
const char* pqMScoreRating(int mScore);
