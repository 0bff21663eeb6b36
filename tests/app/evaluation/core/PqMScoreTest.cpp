// The PQ report's M-Score of a measured form: the score by the formula over row and column means,
// the edge grids (one row, one column, more rows than the old fixed arrays held) and the ratings.
#include "evaluationcore/UniformityMeans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

struct GridCase {
    const char* name;
    int rows;
    int columns;
    double rowStep;    // L* between neighbouring rows
    double columnStep; // L* between neighbouring columns
    int expected;
};

// The score as a user recomputes it: 100 / 2^(2 (C + R) / 15), R and C ten times the mean step.
int byHand(double r, double c)
{
    return static_cast<int>(std::floor(100 / std::pow(2.0, 2 * (10 * r + 10 * c) / 15) + 0.01 + 0.5));
}

} // namespace

TEST(PqMScore, GridTable)
{
    const GridCase cases[] = {
        {"uniform", 10, 20, 0, 0, 100},
        {"rows and columns 1 dE apart", 10, 20, 1, 1, 16},
        {"rows alike, columns apart", 10, 20, 0, 1, byHand(0, 1)},
        {"one row", 1, 20, 0, 1, byHand(0, 1)},
        {"one column", 20, 1, 1, 0, byHand(1, 0)},
        {"one patch", 1, 1, 0, 0, 100},
        {"1,200 rows", 1200, 3, 0.01, 0.5, byHand(0.01, 0.5)},
        {"no patches", 0, 0, 0, 0, 0},
    };
    for (const GridCase& c : cases) {
        const int score = pqMScore(c.rows, c.columns, [&](int row, int column) {
            return LabValue{40 + c.rowStep * row + c.columnStep * column, 2, -3};
        });
        EXPECT_EQ(score, c.expected) << c.name;
    }
    EXPECT_EQ(byHand(0, 1), 40);
}

TEST(PqMScore, RatingsAtTheirEdges)
{
    const std::pair<int, std::string> cases[] = {{100, "Perfect"}, {95, "Perfect"}, {94, "Very good"}, {80, "Very good"},
        {79, "Good"}, {70, "Good"}, {69, "Satisfactory"}, {60, "Satisfactory"}, {59, "Adequate"}, {50, "Adequate"},
        {49, "Poor"}, {0, "Poor"}};
    for (const auto& [score, text] : cases)
        EXPECT_EQ(pqMScoreRating(score), text) << score;
}
