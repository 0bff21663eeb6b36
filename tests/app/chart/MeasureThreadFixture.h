// A measuring thread against the instrument simulator over TCP: a chart of 10 x 10 patches per page
// laid over the simulator's virtual chart, the L*a*b* truth of its patches, the commands the
// simulator received, and a progress callback that can cancel after a number of patches.
#pragma once

#include "../TestHome.h"
#include "chart/measuring/MeasureThread.h"
#include "evaluation/TargetUtil.h"
#include "support/SimulatedTable.h"
#include "support/SimulatorPython.h"
#include "support/SimulatorFixture.h"
#include "support/TableChart.h"

#include <kandrel/colour.h>
#include <kandrel/errors.h>
#include <kandrel/library.h>
#include <kandrel/link.h>
#include <kandrel/records.h>
#include <kandrel/session.h>
#include <kandrel/settings.h>
#include <kandrel/table.h>
#include <kandrel/target.h>

#include <QDeadlineTimer>
#include <QSignalSpy>

#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace measuretest {

using Lab = std::array<double, 3>;

inline double deltaE(const Lab& a, const Lab& b)
{
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// What the progress callback does after each stored patch: count it, call `onPatch` (for a look at
// the backup), and cancel as the step's cancel button does, with the library's flag and the thread's
// own request.
struct PatchWatch {
    int cancelAfter = -1;
    int seen = 0;
    MeasureThread* running = nullptr;
    std::function<void(int)> onPatch;
};

inline PatchWatch& watch()
{
    static PatchWatch w;
    return w;
}

inline void countPatch(int, int)
{
    PatchWatch& w = watch();
    ++w.seen;
    if (w.onPatch)
        w.onPatch(w.seen);
    if (w.seen == w.cancelAfter) {
        Zudiruv_Set_s_bCancel(1);
        if (w.running)
            w.running->cancelRequested = true;
    }
}

class MeasureOnSimulator : public TestHome {
protected:
    explicit MeasureOnSimulator(const char* persona) : sim(persona) {}

    void SetUp() override
    {
        TestHome::SetUp();
        ASSERT_TRUE(tessora::test::ConnectSimulatedTable(sim));
        Zudiruv_SetProgressor(countPatch);
        watch() = PatchWatch{};
        folder = home.path() + "/Measurements";
    }

    void TearDown() override
    {
        Zudiruv_SetProgressor(nullptr);
        watch() = PatchWatch{};
        Zudiruv_FreeTarget(&target);
        Zudiruv_CloseTcpConnection();
    }

    // A chart of `pages` pages of 10 x 10 patches over the simulator's chart; every page lies on the
    // same corners, as a sheet put in the same place.
    void layTarget(int pages, int rows = 10, int columns = 10)
    {
        tessora::test::LayTableChart(target, columns, rows, pages);
        target.Current_Page = 1;
        ASSERT_EQ(Zudiruv_InitTarget(&target), 1);
    }

    // Turns the simulator's sheet under the target so that the chart's own patch (c, r) lies where
    // the record's patch (c, r) is measured; `chartPatches` is then the truth.
    void laySheet()
    {
        ASSERT_EQ(sim.Control(tessora::test::TableChartControl(target.Patches_X, target.Patches_Y)), "ok");
    }

    void prepare(MeasureThread& thread)
    {
        thread.target = &target;
        thread.jobName = "Chart job";
        thread.measurementsFolder = folder;
        thread.calibrateFirst = true;
        thread.instrumentConnected = true;
        thread.firmwareVersion = 4.2;
        watch().running = &thread;
    }

    static void runToEnd(MeasureThread& thread)
    {
        thread.start();
        ASSERT_TRUE(thread.wait(QDeadlineTimer(120000))) << "the run ends";
    }

    // L*a*b* of the spectra a python loop over the simulator's chart `ch` prints, as the device
    // library computes it with its current illuminant and observer.
    std::vector<Lab> labOf(const std::string& loop, int count)
    {
        std::istringstream in(tessora::test::Python("from kandrelsim.chart import Chart; ch=Chart((1000,500),(3000,500),(3000,2500),10,10)\n" +
                                     loop));
        std::vector<Lab> out;
        ZudiruvData* scratch = Zudiruv_Get_s_ZudiruvData();
        const ZudiruvData saved = *scratch;
        for (int k = 0; k < count; ++k) {
            for (double& v : scratch->Spectrum)
                in >> v;
            Zudiruv_CalculateColorVal(Zudiruv_Get_s_nIlluminant(), Zudiruv_Get_s_nObserver());
            out.push_back({scratch->Lab_L, scratch->Lab_a, scratch->Lab_b});
        }
        *scratch = saved;
        return out;
    }

    // The truth under each patch of the record's page; a mirrored row scan stores its first reading
    // (taken at the far column) in column 0.
    std::vector<Lab> truth(bool rowsMirrored)
    {
        std::string list;
        for (int row = 0; row < target.Patches_Y; ++row)
            for (int column = 0; column < 10; ++column) {
                int x = 0, y = 0;
                EXPECT_EQ(GetPatchPosition(&target, rowsMirrored ? 9 - column : column, row, &x, &y), 1);
                list += "(" + std::to_string(x) + "," + std::to_string(y) + "),";
            }
        return labOf("for x,y in [" + list + "]: print(*ch.spectrum_at(x,y))", 10 * target.Patches_Y);
    }

    // The truth of the simulator chart's own patches, row by row: what a handheld line reads.
    std::vector<Lab> chartPatches(int rows)
    {
        return labOf("for r in range(" + std::to_string(rows) + "):\n for c in range(10): print(*ch.spectrum(c,r))",
                     10 * rows);
    }

    // Every patch of the page in a record is nearest its own chart patch and close to it.
    void expectPageMatches(const ZudiruvTarget& stored, int page, const std::vector<Lab>& colours)
    {
        for (int row = 0; row < stored.Patches_Y; ++row)
            for (int column = 0; column < 10; ++column) {
                const ZudiruvData& p = stored.Row_Table[row + (page - 1) * stored.Patches_Y][column];
                ASSERT_NE(p.Measured, 0) << "page " << page << " row " << row << " column " << column;
                const Lab lab{p.Lab_L, p.Lab_a, p.Lab_b};
                std::size_t nearest = 0;
                for (std::size_t k = 0; k < colours.size(); ++k)
                    if (deltaE(lab, colours[k]) < deltaE(lab, colours[nearest]))
                        nearest = k;
                const std::size_t own = static_cast<std::size_t>(row * 10 + column);
                EXPECT_EQ(nearest, own) << "page " << page << " row " << row << " column " << column;
                EXPECT_LT(deltaE(lab, colours[own]), 1.0) << "page " << page << " row " << row << " column " << column;
            }
    }

    // Reads a stored measurement of the target's shape.
    void expectStoredPagesMatch(const QString& path, const std::vector<Lab>& colours)
    {
        ZudiruvTarget stored{};
        stored.Patches_X = target.Patches_X;
        stored.Patches_Y = target.Patches_Y;
        stored.Number_of_Pages = target.Number_of_Pages;
        ASSERT_EQ(Zudiruv_InitTarget(&stored), 1);
        ASSERT_TRUE(TargetUtil::loadMeasurement(path, &stored, false)) << path.toStdString();
        for (int page = 1; page <= target.Number_of_Pages; ++page)
            expectPageMatches(stored, page, colours);
        Zudiruv_FreeTarget(&stored);
    }

    // The commands the simulator received, as the transcript shows them ("\r" written as "\\r").
    std::vector<std::string> commands() { return sim.Commands(); }

    int sent(const std::string& prefix)
    {
        int n = 0;
        for (const auto& c : commands())
            if (c.rfind(prefix, 0) == 0)
                ++n;
        return n;
    }

    // The received commands that begin with one of the prefixes, in order.
    std::vector<std::string> sentOf(const std::vector<std::string>& prefixes)
    {
        std::vector<std::string> found;
        for (const auto& c : commands())
            for (const auto& p : prefixes)
                if (c.rfind(p, 0) == 0) {
                    found.push_back(c);
                    break;
                }
        return found;
    }

    tessora::test::SimulatorProcess sim;
    ZudiruvTarget target{};
    QString folder;
};

inline QStringList texts(const QSignalSpy& spy)
{
    QStringList out;
    for (const auto& call : spy)
        out << call.at(0).toString();
    return out;
}

} // namespace measuretest
