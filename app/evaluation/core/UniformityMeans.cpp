/*
 * Reduces a grid of Lab values to row and column means, measures the colour steps between
 * neighbouring means and turns them into a score with a rating. Smaller steps give a higher score.
 */
#include "evaluationcore/UniformityMeans.h"

#include "evaluationcore/ColourDifference.h"

#include <cmath>

GridMeans gridMeans(int rows, int columns, const std::function<LabValue(int row, int column)>& at)
{
    GridMeans means;
    if (rows <= 0 || columns <= 0)
        return means;
    means.rows.assign(static_cast<std::size_t>(rows), LabValue{0, 0, 0});
    means.columns.assign(static_cast<std::size_t>(columns), LabValue{0, 0, 0});
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            // The callback is asked once per patch, and its value goes into both the row sum and
            // the column sum.
            const LabValue lab = at(row, column);
            for (std::size_t k = 0; k < 3; ++k) {
                means.rows[static_cast<std::size_t>(row)][k] += lab[k];
                means.columns[static_cast<std::size_t>(column)][k] += lab[k];
            }
        }
    // A row sum holds one value per column, hence the division by columns; the column sums below
    // are divided by rows.
    for (LabValue& mean : means.rows)
        for (double& v : mean)
            v /= columns;
    for (LabValue& mean : means.columns)
        for (double& v : mean)
            v /= rows;
    return means;
}

std::optional<double> meanNeighbourStep(const std::vector<LabValue>& means, int formula)
{
    if (means.size() < 2)
        return std::nullopt;
    double sum = 0;
    for (std::size_t k = 0; k + 1 < means.size(); ++k)
        sum += colourDifference(formula, means[k], means[k + 1]);
    // There is one pair fewer than means: three means give two steps.
    return sum / static_cast<double>(means.size() - 1);
}

int pqMScore(int rows, int columns, const std::function<LabValue(int row, int column)>& at)
{
    if (rows <= 0 || columns <= 0)
        return 0;
    const GridMeans means = gridMeans(rows, columns, at);
    // A single row has no neighbour pair, so its term counts as 0.
    const double r = 10 * meanNeighbourStep(means.rows, vltcore::DeltaE76).value_or(0.0);
    const double c = 10 * meanNeighbourStep(means.columns, vltcore::DeltaE76).value_or(0.0);
    // Single precision where the score has always been computed in it, so equal forms score equally.
    const float e = static_cast<float>(2 * (c + r) / 15);
    // Each unit of e halves the score. Mean steps of 0.75 both ways give r = c = 7.5, e = 2, p = 4
    // and a score of 25; no steps at all give 100.
    const float p = std::pow(2.0f, e);
    const float s = 100.0f / p;
    // The 0.01 lifts values just under a half, so 79.495 becomes 80 rather than 79.
    return static_cast<int>(std::floor(static_cast<float>(s + 0.01) + 0.5f));
}

const char* pqMScoreRating(int mScore)
{
    struct Band {
        int from;
        const char* text;
    };
    static constexpr Band Bands[] = {
        {95, "Perfect"}, {80, "Very good"}, {70, "Good"}, {60, "Satisfactory"}, {50, "Adequate"}};
    // The first match wins, so the bands must stay in descending order.
    for (const Band& band : Bands)
        if (mScore >= band.from)
            return band.text;
    return "Poor";
}
