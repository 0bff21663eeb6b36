// Every instrument the simulator plays, driven as a client drives it through the exported
// functions: connect over TCP, open the session, calibrate, then spot readings and one line of
// known chart patches. Each reading must give the chart's own colour: a wrong wavelength scale, white
// reference or dark reading on either side shows as a colour difference.
#include "../../support/ChartTruth.h"
#include "../../support/SimulatorFixture.h"
#include "../../support/SimulatorPython.h"
#include "util/Clock.h"

#include "kandrel/calibration.h"
#include "kandrel/colour.h"
#include "kandrel/errors.h"
#include "kandrel/library.h"
#include "kandrel/lines.h"
#include "kandrel/link.h"
#include "kandrel/measure.h"
#include "kandrel/session.h"
#include "kandrel/settings.h"
#include "kandrel/table.h"
#include "kandrel/target.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

using tessora::test::DeltaEab;
using tessora::test::LabOf;
using tessora::test::Numbers;
using tessora::test::SimulatorProcess;

namespace {

// How a client reaches the patches: on the table it moves the head (and scans rows, or columns on
// the column-scanning models); a handheld or network unit reads where it stands, so the simulator
// lays the chart under it instead. A model the library does not know gets no table commands: the
// operator sets it on its white reference to calibrate, and its spot readings are taken where it
// stands.
enum class Road { Table, TableColumns, Handheld, NetworkUnit, UnknownModel };

struct PersonaCase {
    const char* persona;
    Road road;
    bool transmission = false; // a transmission-only unit: white is the open beam, truth the transmittance
};

void PrintTo(const PersonaCase& c, std::ostream* out) { *out << c.persona; }

constexpr double kBound = 0.1;
constexpr int kColumns = 10, kRows = 10;
// The simulator's chart: corner A (first row, last column side), B (first row, first column), C.
constexpr int kAx = 1000, kAy = 500, kBx = 3000, kBy = 500, kCx = 3000, kCy = 2500;

class EveryPersona : public ::testing::TestWithParam<PersonaCase> {
protected:
    EveryPersona() : sim(GetParam().persona) {}

    void SetUp() override
    {
        ASSERT_TRUE(sim.Started());
        folder = std::filesystem::temp_directory_path() / ("persona-accuracy-" + std::to_string(sim.tcpPort));
        std::filesystem::create_directories(folder);
        kandrel::Clock::setScaleForTests(2.0);
        Zudiruv_Set_s_pZudiruvPath(folder.c_str());
        Zudiruv_Set_s_nEnableSocket(1);
        ASSERT_EQ(Zudiruv_OpenTcpConnection("127.0.0.1", sim.tcpPort), 1);
        ASSERT_EQ(Zudiruv_Init(0, 0), 1) << std::hex << Zudiruv_ErrorGetLast();
        ASSERT_EQ(Zudiruv_Get_MeasuringMode(), GetParam().transmission ? 0 : 1);
        const bool operatorPlacesWhite = GetParam().road == Road::UnknownModel;
        if (operatorPlacesWhite) {
            ASSERT_EQ(sim.Control("onwhite 1"), "ok");
        }
        ASSERT_EQ(Zudiruv_Calibrate(), 1) << std::hex << Zudiruv_ErrorGetLast();
        if (operatorPlacesWhite) {
            ASSERT_EQ(sim.Control("onwhite 0"), "ok");
        }
    }

    void TearDown() override
    {
        Zudiruv_Close();
        Zudiruv_CloseTcpConnection();
        Zudiruv_Set_s_nEnableSocket(0);
        kandrel::Clock::setScaleForTests(1.0);
        std::filesystem::remove_all(folder);
    }

    std::array<double, 3> ChartPatchLab(int column, int row) { return tessora::test::ChartPatchLab(sim, column, row); }

    // The chart laid so that the head's home (0, 0) is the centre of patch (column, row).
    void ChartUnderTheHead(int column, int row)
    {
        const int bx = -(100 * column + 50), by = -(100 * row + 50);
        char line[160];
        std::snprintf(line, sizeof line, "chart %d %d %d %d %d %d %d %d", bx + 100 * kColumns, by, bx, by, bx,
                      by + 100 * kRows, kColumns, kRows);
        ASSERT_EQ(sim.Control(line), "ok");
    }

    // One spot reading of patch (column, row); its difference from the patch's own colour.
    double SpotDeltaE(int column, int row)
    {
        if (GetParam().road == Road::Table || GetParam().road == Road::TableColumns) {
            // Patch centres: columns run from B towards A, rows from B towards C.
            const int x = kBx + (kAx - kBx) * (2 * column + 1) / (2 * kColumns);
            const int y = kBy + (kCy - kBy) * (2 * row + 1) / (2 * kRows);
            EXPECT_EQ(Zudiruv_moveabsxy(x, y), 1);
        } else {
            ChartUnderTheHead(column, row);
        }
        EXPECT_EQ(Zudiruv_Measure(1), 1) << std::hex << Zudiruv_ErrorGetLast();
        return DeltaEab(LabOf(*Zudiruv_Get_s_ZudiruvData()), ChartPatchLab(column, row));
    }

    SimulatorProcess sim;
    std::filesystem::path folder;
};

TEST_P(EveryPersona, SpotReadingsGiveTheChartsColours)
{
    for (auto [column, row] : {std::pair{0, 0}, {3, 2}, {7, 5}, {9, 9}, {5, 8}}) {
        SCOPED_TRACE(::testing::Message() << "patch " << column << "," << row);
        EXPECT_LT(SpotDeltaE(column, row), kBound);
    }
}

TEST_P(EveryPersona, LineReadingsGiveTheChartsColours)
{
    ZudiruvTarget target{};
    ASSERT_EQ(Zudiruv_ParseFile(&target, nullptr), 1);
    target.Patches_X = kColumns;
    target.Patches_Y = kRows;
    target.Number_of_Pages = 1;
    target.Number_of_Patches = kColumns * kRows;
    target.Target_Size_X = 100.0;
    target.Target_Size_Y = 100.0;
    const int xs[4] = {kAx, kBx, kCx, kAx}, ys[4] = {kAy, kBy, kCy, kCy};
    for (int k = 0; k < 4; ++k) {
        target.Corner_X[k] = xs[k];
        target.Corner_Y[k] = ys[k];
    }
    target.Fast_Measuring_Mode = 1;
    const Road road = GetParam().road;
    // The library cannot bring an unknown model's white into the beam, so its line keeps the
    // calibration the operator made instead of calibrating on whatever lies under the head.
    if (road == Road::UnknownModel)
        target.Calibration_Frequency = 1;
    ASSERT_EQ(Zudiruv_InitTarget(&target), 1);
    // The network unit scans the chart's first row; the others the line asked for.
    const int line = road == Road::NetworkUnit ? 0 : 2;
    ASSERT_EQ(Zudiruv_MeasureLine(&target, line), 1) << std::hex << Zudiruv_ErrorGetLast();
    for (int k = 0; k < (road == Road::TableColumns ? kRows : kColumns); ++k) {
        // Every table road files the patch next to corner A, the chart's far column here, in the
        // record's first column: line l of a column scan is the record's column l.
        const int column = road == Road::TableColumns ? line : k;
        const int row = road == Road::TableColumns ? k : line;
        const bool table = road != Road::Handheld && road != Road::NetworkUnit;
        const int chartColumn = table ? kColumns - 1 - column : column;
        const ZudiruvData* patch = Zudiruv_Get_s_ZudiruvTargetSD(&target, 1, column, row);
        ASSERT_NE(patch, nullptr);
        EXPECT_LT(DeltaEab(LabOf(*patch), ChartPatchLab(chartColumn, row)), kBound) << "column " << column << " row " << row;
    }
    Zudiruv_FreeTarget(&target);
}

// Every persona that opens a measuring session, in reflection or (pivra-t) in transmission, where
// the white is the open beam beside the chart and the truth the patch's transmittance. Not here:
// "boot" (no measuring), "qmx-pvq-detached" and "qmx-pvq-nounit" (no session).
INSTANTIATE_TEST_SUITE_P(
    Simulator, EveryPersona,
    ::testing::Values(PersonaCase{"t100", Road::Table}, PersonaCase{"t100-old", Road::Table},
                      PersonaCase{"t100-204", Road::Table}, PersonaCase{"t100-usb", Road::Table},
                      PersonaCase{"t100-9600", Road::Table}, PersonaCase{"t50-old", Road::Table},
                      PersonaCase{"t50", Road::Table}, PersonaCase{"t40", Road::TableColumns},
                      PersonaCase{"pivra", Road::TableColumns}, PersonaCase{"pivra-vq", Road::TableColumns},
                      PersonaCase{"pivra-t", Road::TableColumns, true},
                      PersonaCase{"qmx", Road::Table}, PersonaCase{"qmx-s2-ktx", Road::Table},
                      PersonaCase{"qmx-pvq", Road::Table}, PersonaCase{"qmx-pvq-630", Road::Table},
                      PersonaCase{"qmx-pvq-631", Road::Table}, PersonaCase{"qmx-pvq-nosensing", Road::Table},
                      PersonaCase{"nox", Road::Handheld}, PersonaCase{"nox-quillor", Road::Handheld},
                      PersonaCase{"nox-old", Road::Handheld}, PersonaCase{"vq", Road::NetworkUnit},
                      PersonaCase{"vq-unit", Road::NetworkUnit}, PersonaCase{"pvq-net", Road::Table},
                      PersonaCase{"unknown", Road::UnknownModel}),
    [](const auto& info) {
        std::string name = info.param.persona;
        for (char& c : name)
            if (c == '-')
                c = '_';
        return name;
    });

} // namespace
