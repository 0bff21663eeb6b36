// A table instrument on the simulator, set up and white-calibrated as line measuring expects it,
// and a target laid over the simulator's chart. Shared by the line-measuring tests and benchmark.
#pragma once

#include "../link/LinkTestDevice.h"
#include "../../support/SimulatorPython.h"
#include "../../support/TableChart.h"
#include "formats/TargetRecord.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace tessora::test {

// The simulator's table limits, white tile and sensor on a connected "t100" device, with the
// white and dark counts a white calibration would leave. False when the sensor's counts could
// not be had.
inline bool PrepareTable(LinkTestDevice& device)
{
    device.Identify({.model = "Zudiruv T100", .modelCode = 1000});
    device.protocol().bTableCommands = 1;
    device->table.s_nXYTableMaxX = 4000;
    device->table.s_nXYTableMaxY = 3000;
    // Target measuring calibrates on the simulator's white tile between lines.
    device->table.s_nXYTableWhiteRefX = 3600;
    device->table.s_nXYTableWhiteRefY = 200;
    device->measuring.MeasuringMode = 1;
    device->corrections.s_nStraylightOn = 0;
    device->corrections.s_fA0 = 300.0;
    device->corrections.s_fA1 = 2.1;
    device->corrections.s_fA2 = -0.0006;
    device.protocol().ResetSpectralCache();

    const std::string code = "from kandrelsim import sensor; c=(300.0,2.1,-0.0006); w=[0.95]*41; "
                             "print(*sensor.counts(w,1000,c,100,False)); print(*sensor.counts(w,1000,c))";
    const std::vector<double> v = Numbers(Python(code));
    if (v.size() != 512u)
        return false;
    ZudiruvData& r = device->measuring.s_ZudiruvData;
    r.Slope_Factor = 1.0;
    for (int i = 0; i < ZUDIRUV_BANDS; ++i)
        r.White_Standard[i] = 0.95;
    for (int p = 0; p < 256; ++p) {
        r.Dark_Counts[p] = static_cast<std::uint32_t>(v[static_cast<std::size_t>(p)]);
        r.Raw_Counts[p] = static_cast<std::uint32_t>(v[static_cast<std::size_t>(256 + p)]);
    }
    device.protocol().Saveref();
    return true;
}

// A one-page target of columns x rows patches over the simulator's chart corners
// (1000,500)-(3000,500)-(3000,2500)-(1000,2500), row-scanned.
inline bool LayTarget(LinkTestDevice& device, ZudiruvTarget& target, int columns, int rows)
{
    LayTableChart(target, columns, rows);
    return device->InitTarget(&target) == 1;
}

} // namespace tessora::test
