/*
 * Removes stray light from a spectrum by fitting a measured response matrix to it. Each of ten
 * passes compares the signal modelled for a column with the measured value and scales that column
 * by a factor, weighting the light from distant columns separately. The fitted near part then
 * becomes the output. Only the even positions of the spectrum take part in the fit; the odd ones
 * between them are scaled by the mean correction of their two neighbours.
 */
#include "colour/Straylight.h"

#include <algorithm>
#include <cmath>

namespace kandrel {

namespace {

constexpr int kIterations = 10;

// The iterations scale whole columns, so the matrix is kept as it was read (M0) together with
// the product of the column factors so far (scale): M = M0 * diag(scale).

// Row of the first maximum of every column of M0 * diag(scale), scanning rows upwards from a
// maximum of 0.
std::vector<int> PeakRows(const StraylightMatrix& m, const std::vector<double>& scale)
{
    std::vector<double> best(static_cast<std::size_t>(m.n), 0.0);
    std::vector<int> peak(static_cast<std::size_t>(m.n), 0);
    for (int r = 0; r < m.n; ++r) {
        const double* row = &m.values[static_cast<std::size_t>(r) * m.n];
        for (int c = 0; c < m.n; ++c) {
            const double v = row[c] * scale[c];
            // The strict comparison keeps the lowest row on a tie, and a column without a positive
            // value keeps row 0.
            if (v > best[c]) {
                best[c] = v;
                peak[c] = r;
            }
        }
    }
    return peak;
}

// Positive factors keep every column's peak row, so the peaks need finding again only after a
// factor that is not positive.
bool AllPositive(const std::vector<double>& factors)
{
    return std::all_of(factors.begin(), factors.end(), [](double f) { return f > 0.0 && std::isfinite(f); });
}

std::vector<double> RowSums(const StraylightMatrix& m, const std::vector<double>& scale)
{
    std::vector<double> sums(static_cast<std::size_t>(m.n), 0.0);
    for (int r = 0; r < m.n; ++r) {
        const double* row = &m.values[static_cast<std::size_t>(r) * m.n];
        double a[4] = {0.0, 0.0, 0.0, 0.0}; // independent sums keep the adder busy
        int c = 0;
        for (; c + 4 <= m.n; c += 4)
            for (int j = 0; j < 4; ++j)
                a[j] += row[c + j] * scale[c + j];
        for (; c < m.n; ++c)
            a[0] += row[c] * scale[c];
        sums[r] = (a[0] + a[1]) + (a[2] + a[3]);
    }
    return sums;
}

double Entry(const StraylightMatrix& m, const std::vector<double>& scale, int row, int column)
{
    return m.at(row, column) * scale[column];
}

// Up to three rows either side of the peak.
void RowWindow(const StraylightMatrix& m, int peak, int& first, int& last)
{
    // The window is cut at the matrix edges: with n = 40, peak 1 gives rows 0 to 4 and peak 20
    // gives rows 17 to 23.
    first = peak - std::min(peak, 3);
    last = peak + std::min(3, m.n - 1 - peak);
}

} // namespace

// Fits over a window of rows around each column's peak. The input is changed too: its even values
// are raised to at least 1.
void ApplyMatrixVariant0(const StraylightMatrix& m, double* y, double* o, double weight)
{
    const int n = m.n;
    std::vector<double> yb(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        y[2 * k] = std::max(y[2 * k], 1.0);
        yb[k] = y[2 * k];
    }
    std::vector<double> scale(static_cast<std::size_t>(n), 1.0), factors(static_cast<std::size_t>(n));
    std::vector<int> peak = PeakRows(m, scale);
    for (int iteration = 0; iteration < kIterations; ++iteration) {
        // The sums are taken once per pass, before any column is rescaled, so all factors of a
        // pass rest on the same matrix.
        const std::vector<double> rowSums = RowSums(m, scale);
        for (int c = 0; c < n; ++c) {
            int first = 0, last = 0;
            RowWindow(m, peak[c], first, last);
            const int bandFirst = c - std::min(c, 3), bandLast = c + std::min(3, n - 1 - c);
            double inBand = 0.0, outOfBand = 0.0;
            for (int r = first; r <= last; ++r) {
                double band = 0.0;
                for (int k = bandFirst; k <= bandLast; ++k)
                    band += Entry(m, scale, r, k);
                inBand += Entry(m, scale, r, c);
                // The row total less the columns within three of c leaves what the distant columns
                // add to this row.
                outOfBand += rowSums[r] - band;
            }
            // With weight 0.5, in-band 0.9 and out-of-band 0.2 the denominator is 1.0, so a
            // measured 1000 gives a factor of 1000. Once model and measurement agree the factor is
            // 1.
            const double denominator = weight * outOfBand + inBand;
            // A column without response cannot be solved for; it stays as it is.
            factors[c] = denominator != 0.0 ? yb[c] / denominator : 1.0;
        }
        for (int c = 0; c < n; ++c)
            scale[c] *= factors[c];
        if (!AllPositive(factors))
            peak = PeakRows(m, scale);
    }
    // Only the column's own response around its peak is summed, which leaves the distant light out
    // of the result.
    std::vector<double> q(static_cast<std::size_t>(n));
    for (int c = 0; c < n; ++c) {
        int first = 0, last = 0;
        RowWindow(m, peak[c], first, last);
        for (int r = first; r <= last; ++r)
            q[c] += Entry(m, scale, r, c);
    }
    for (int k = 0; k < n; ++k)
        o[2 * k] = q[k];
    double rho = 1.0;
    for (int k = 0; k + 1 < n; ++k) {
        // The 0.1 keeps the quotient finite where the fitted value is 0.
        rho = 0.5 * (yb[k + 1] / (q[k + 1] + 0.1) + yb[k] / (q[k] + 0.1));
        o[2 * k + 1] = y[2 * k + 1] / rho;
    }
    if (n >= 2) {
        // The tail has no right-hand neighbour in the fit and reuses the last pair's ratio. Index
        // 2n is touched, so both arrays need 2n + 1 elements.
        o[2 * n - 1] = y[2 * n - 1] / rho;
        o[2 * n] = y[2 * n] / rho;
    }
}

// Fits on the diagonal entry of each column instead of a peak window, and leaves the input
// unchanged.
bool ApplyMatrixVariant1(const StraylightMatrix& m, const double* y, double* o, double weight)
{
    // Written as a negated range so that a NaN weight is refused too; nothing has been written to
    // the output by then.
    if (!(weight >= 0.01 && weight <= 3.0))
        return false;
    const int n = m.n;
    std::vector<double> yb(static_cast<std::size_t>(n)), s(static_cast<std::size_t>(n)),
        scale(static_cast<std::size_t>(n), 1.0), w(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        yb[k] = y[2 * k];
    for (int iteration = 0; iteration < kIterations; ++iteration) {
        const std::vector<double> rowSums = RowSums(m, scale);
        for (int c = 0; c < n; ++c) {
            double band = 0.0;
            // The near band is five columns either side, cut at the edges: c = 2 covers columns 0
            // to 7 when n is at least 8.
            for (int k = std::max(0, c - 5); k <= std::min(n - 1, c + 5); ++k)
                band += Entry(m, scale, c, k);
            s[c] = Entry(m, scale, c, c);
            double t = weight * (rowSums[c] - band) + s[c];
            // Raising the measured value to 1 also keeps the divisions by yb after the loop away
            // from zero.
            if (yb[c] <= 0.0)
                yb[c] = 1.0;
            if (t <= 0.0)
                t = 0.0001;
            // The exponent takes a larger step than the plain ratio: 1.21 becomes 1.331.
            w[c] = std::pow(yb[c] / t, 1.5);
        }
        for (int c = 0; c < n; ++c)
            scale[c] *= w[c];
    }
    double ratio = 1.0;
    for (int k = 0; k < n; ++k)
        o[2 * k] = s[k];
    for (int k = 0; k + 1 < n; ++k) {
        // Ratios of 90 / 100 and 80 / 100 average to 0.85, so an odd value of 200 between them
        // becomes 170.
        ratio = 0.5 * (s[k] / yb[k] + s[k + 1] / yb[k + 1]);
        o[2 * k + 1] = ratio * y[2 * k + 1];
    }
    if (n >= 2)
        o[2 * n - 1] = ratio * y[2 * n - 1];
    return true;
}

} // namespace kandrel
