// The colour a perfect instrument reports for a patch of the simulator's chart: L*a*b* of its true
// spectrum under the session's illuminant and observer, computed by the device library itself.
// Header-only, for the measuring tests of every folder.
#pragma once

#include "SimulatorFixture.h"
#include "SimulatorPython.h"

#include "kandrel/colour.h"
#include "kandrel/measure.h"
#include "kandrel/records.h"
#include "kandrel/settings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace tessora::test {

using Lab = std::array<double, 3>;

inline Lab LabOf(const ZudiruvData& r) { return {r.Lab_L, r.Lab_a, r.Lab_b}; }

inline double DeltaEab(const Lab& a, const Lab& b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Every instrument sees the chart through its 10 nm triangular band pass; over the simulator's
// spectrum, linear between the 10 nm values and flat beyond the ends, that band pass adds a sixth of
// the second difference at each value. The session's current record is left as it was.
// Under the given illuminant and observer (the device library's numbers), or by default under the
// session's.
inline Lab TrueLab(const std::vector<double>& spectrum, int illuminant = -1, int observer = -1)
{
    ZudiruvData& r = *Zudiruv_Get_s_ZudiruvData();
    const ZudiruvData kept = r;
    if (illuminant < 0)
        illuminant = Zudiruv_Get_s_nIlluminant();
    if (observer < 0)
        observer = Zudiruv_Get_s_nObserver();
    const std::size_t n = std::min<std::size_t>(spectrum.size(), ZUDIRUV_SPECTRUM_COUNT);
    for (std::size_t i = 0; i < n; ++i) {
        const double below = spectrum[i == 0 ? 0 : i - 1], above = spectrum[i + 1 == n ? i : i + 1];
        r.Spectrum[i] = spectrum[i] + (below - 2.0 * spectrum[i] + above) / 6.0;
    }
    Zudiruv_CalculateColorVal(illuminant, observer);
    const Lab lab = LabOf(r);
    r = kept;
    return lab;
}

// The true colour of the simulator's chart patch (column, row), counted from the sheet's first patch.
inline Lab ChartPatchLab(SimulatorProcess& sim, int column, int row)
{
    return TrueLab(Numbers(sim.Control("patchspectrum " + std::to_string(column) + " " + std::to_string(row))));
}

} // namespace tessora::test
