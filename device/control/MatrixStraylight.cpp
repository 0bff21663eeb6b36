/*
 * Removes straylight from pixel counts by scaling the columns of an instrument matrix until its
 * modelled readings match the measured ones. The even pixels are solved for, one per matrix
 * column, and the corrected value is read from the scaled matrix near its peak or on its diagonal.
 * Odd pixels are not solved for; they follow the correction found for their even neighbours. Both
 * variants take the matrix by value, because the rounds overwrite it.
 */
#include "control/Straylight.h"

#include <algorithm>
#include <cmath>

namespace kandrel {

namespace {

constexpr int kIterations = 10;

// Row window around the first maximum of a column: up to three rows either side.
void RowWindow(const StraylightMatrix& m, int column, int& first, int& last)
{
    // A column with no positive entry keeps row 0 as its peak.
    double best = 0.0;
    int f = 0;
    for (int r = 0; r < m.n; ++r) {
        if (m.at(r, column) > best) {
            best = m.at(r, column);
            f = r;
        }
    }
    // The window is cut at the matrix edges: a peak in row 1 gives rows 0 to 4.
    first = f - std::min(f, 3);
    last = f + std::min(3, m.n - 1 - f);
}

double InBand(const StraylightMatrix& m, int column, int first, int last)
{
    double s = 0.0;
    for (int r = first; r <= last; ++r)
        s += m.at(r, column);
    return s;
}

std::vector<double> RowSums(const StraylightMatrix& m)
{
    std::vector<double> sums(static_cast<std::size_t>(m.n), 0.0);
    for (int r = 0; r < m.n; ++r)
        for (int c = 0; c < m.n; ++c)
            sums[r] += m.at(r, c);
    return sums;
}

void ScaleColumns(StraylightMatrix& m, const std::vector<double>& factors)
{
    for (int r = 0; r < m.n; ++r)
        for (int c = 0; c < m.n; ++c)
            m.at(r, c) *= factors[c];
}

} // namespace

void ApplyMatrixVariant0(StraylightMatrix m, double* y, double* o, double weight)
{
    const int n = m.n;
    std::vector<double> yb(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        // Changes the caller's array too. The floor of 1 keeps the scale factors from dropping to
        // zero.
        y[2 * k] = std::max(y[2 * k], 1.0);
        yb[k] = y[2 * k];
    }
    std::vector<double> factors(static_cast<std::size_t>(n));
    for (int iteration = 0; iteration < kIterations; ++iteration) {
        // Taken once per round, before any scaling, so that all factors of a round come from the
        // same matrix.
        const std::vector<double> rowSums = RowSums(m);
        for (int c = 0; c < n; ++c) {
            int first = 0, last = 0;
            RowWindow(m, c, first, last);
            // Columns within three of c count as in band; the rest of each row's sum is
            // straylight.
            const int bandFirst = c - std::min(c, 3), bandLast = c + std::min(3, n - 1 - c);
            double inBand = 0.0, outOfBand = 0.0;
            for (int r = first; r <= last; ++r) {
                double band = 0.0;
                for (int k = bandFirst; k <= bandLast; ++k)
                    band += m.at(r, k);
                inBand += m.at(r, c);
                outOfBand += rowSums[r] - band;
            }
            // With an identity matrix nothing is out of band: the first round scales column c to
            // yb[c], later factors are 1, and the counts come back unchanged.
            const double denominator = weight * outOfBand + inBand;
            // A column without response cannot be solved for; it stays as it is.
            factors[c] = denominator != 0.0 ? yb[c] / denominator : 1.0;
        }
        ScaleColumns(m, factors);
    }
    std::vector<double> q(static_cast<std::size_t>(n));
    for (int c = 0; c < n; ++c) {
        int first = 0, last = 0;
        RowWindow(m, c, first, last);
        q[c] = InBand(m, c, first, last);
    }
    for (int k = 0; k < n; ++k)
        o[2 * k] = q[k];
    double rho = 1.0;
    for (int k = 0; k + 1 < n; ++k) {
        // Mean ratio of measured to corrected counts at the two even neighbours; the 0.1 avoids
        // dividing by zero. A ratio of 1.25 turns an odd count of 500 into 400.
        rho = 0.5 * (yb[k + 1] / (q[k + 1] + 0.1) + yb[k] / (q[k] + 0.1));
        o[2 * k + 1] = y[2 * k + 1] / rho;
    }
    // These pixels have no even pixel solved above them, so they reuse the last ratio.
    if (n >= 2) {
        o[2 * n - 1] = y[2 * n - 1] / rho;
        o[2 * n] = y[2 * n] / rho;
    }
}

bool ApplyMatrixVariant1(StraylightMatrix m, const double* y, double* o, double weight)
{
    // Written as a negation so that a NaN weight is refused as well.
    if (!(weight >= 0.01 && weight <= 3.0))
        return false;
    const int n = m.n;
    std::vector<double> yb(static_cast<std::size_t>(n)), s(static_cast<std::size_t>(n)),
        w(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        yb[k] = y[2 * k];
    for (int iteration = 0; iteration < kIterations; ++iteration) {
        const std::vector<double> rowSums = RowSums(m);
        for (int c = 0; c < n; ++c) {
            double band = 0.0;
            for (int k = std::max(0, c - 5); k <= std::min(n - 1, c + 5); ++k)
                band += m.at(c, k);
            // Read before this round's scaling, so the result is the diagonal that entered the
            // last round.
            s[c] = m.at(c, c);
            double t = weight * (rowSums[c] - band) + s[c];
            // Only the working copy is raised. Positive yb and t keep the power finite and the
            // later division by yb valid.
            if (yb[c] <= 0.0)
                yb[c] = 1.0;
            if (t <= 0.0)
                t = 0.0001;
            // The exponent overshoots on purpose of faster settling: without straylight, a yb / t
            // of 4 becomes 0.5 and then about 1.41, closing in on 1 from alternating sides.
            w[c] = std::pow(yb[c] / t, 1.5);
        }
        ScaleColumns(m, w);
    }
    double ratio = 1.0;
    for (int k = 0; k < n; ++k)
        o[2 * k] = s[k];
    for (int k = 0; k + 1 < n; ++k) {
        // Corrected over measured, the inverse of the ratio in variant 0, so odd counts are
        // multiplied by it.
        ratio = 0.5 * (s[k] / yb[k] + s[k + 1] / yb[k + 1]);
        o[2 * k + 1] = ratio * y[2 * k + 1];
    }
    // Stops at 2n - 1, which for the largest size, 128, is 255, the last count.
    if (n >= 2)
        o[2 * n - 1] = ratio * y[2 * n - 1];
    return true;
}

} // namespace kandrel
