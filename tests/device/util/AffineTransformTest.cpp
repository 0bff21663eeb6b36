/*
 * Checks the affine solver against a second solution worked out here by Cramer's rule, so the
 * expected values do not come from the code under test. Three point pairs, stored as x, y, z
 * triples, go to the solver and to the local helper, and the nine matrix elements are compared.
 * The identity and a degenerate set of points cover the remaining outcomes.
 */
#include "util/AffineTransform.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace kandrel;

namespace {

using Points = std::array<double, 9>;

// Independent solution: x' = a x + b y + c is fixed by three equations per coordinate; solved here
// with Cramer's rule on the 3x3 system [x y 1] (a b c)^T = x'.
std::array<double, 3> Cramer(const Points& p, const Points& q, int coordinate)
{
    // Expands along the first row; a result of zero means the three points lie on one line.
    const auto det = [](double m[3][3]) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
             + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    double m[3][3];
    for (int r = 0; r < 3; ++r) {
        // Only x and y enter the system; the z at index 3r + 2 is left out.
        m[r][0] = p[3 * r];
        m[r][1] = p[3 * r + 1];
        m[r][2] = 1.0;
    }
    // The division below needs d to be nonzero, so the helper is only for points that span a
    // triangle.
    const double d = det(m);
    std::array<double, 3> solution{};
    for (int c = 0; c < 3; ++c) {
        double mc[3][3];
        // Column c gives way to the target coordinate, which makes det(mc) / d the c-th unknown.
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                mc[r][k] = k == c ? q[3 * r + coordinate] : m[r][k];
        solution[c] = det(mc) / d;
    }
    return solution;
}

TEST(AffineTransform, MatchesAnIndependentSolution)
{
    const Points source = {120.0, 80.0, 7.0, 5120.0, 310.0, 7.0, 260.0, 3790.0, 7.0};
    const Points target = {1500.5, -200.0, 0.0, 41000.25, 1900.0, 0.0, 3300.0, 28000.75, 0.0};
    double m[9];
    ASSERT_EQ(SolveAffineTransform(m, source.data(), target.data()), 1);
    const auto x = Cramer(source, target, 0); // a, b, c
    const auto y = Cramer(source, target, 1); // d, e, f
    // The matrix keeps the x and y coefficients in columns of three: x' = m[0] x + m[3] y + m[6].
    const double expected[9] = {x[0], y[0], 0.0, x[1], y[1], 0.0, x[2], y[2], 1.0};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m[i], expected[i], 1e-9 * (1.0 + std::fabs(expected[i]))) << "element " << i;
    // The map takes every source point onto its target.
    for (int k = 0; k < 3; ++k) {
        const double px = source[3 * k], py = source[3 * k + 1];
        EXPECT_NEAR(m[0] * px + m[3] * py + m[6], target[3 * k], 1e-6);
        EXPECT_NEAR(m[1] * px + m[4] * py + m[7], target[3 * k + 1], 1e-6);
    }
}

TEST(AffineTransform, EqualPointsGiveTheIdentity)
{
    const Points points = {0.0, 0.0, 0.0, 10.0, 0.0, 0.0, 0.0, 10.0, 0.0};
    double m[9];
    ASSERT_EQ(SolveAffineTransform(m, points.data(), points.data()), 1);
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_DOUBLE_EQ(m[i], identity[i]);
}

TEST(AffineTransform, PointsOnOneLineLeaveTheResultUntouched)
{
    // All three points satisfy y = 2x, so the determinant is 1 * 6 - 2 * 3 = 0 and no unique map
    // exists.
    const Points line = {0.0, 0.0, 0.0, 1.0, 2.0, 0.0, 3.0, 6.0, 0.0};
    const Points target = {0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0};
    // The nines are a marker: a solver that wrote partial results before refusing would change
    // them.
    double m[9] = {9, 9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(SolveAffineTransform(m, line.data(), target.data()), 0);
    for (double v : m)
        EXPECT_EQ(v, 9.0);
}

} // namespace
