// The measuring thread on the instrument simulator: a chart laid over the simulator's virtual chart
// is measured line by line, backed up after every line, stored when the page ends, and cancelled
// with one STOP.
#include "../TestHome.h"
#include "chart/MeasureThread.h"
#include "evaluation/TargetUtil.h"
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
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>

using tessora::test::SimulatorProcess;

namespace {

std::string python(const std::string& code)
{
    const std::string command = "PYTHONPATH=" TESSORA_SOURCE_DIR "/simulator /usr/bin/python3 -c '" + code + "'";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

using Lab = std::array<double, 3>;

double deltaE(const Lab& a, const Lab& b)
{
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// The progress callback cancels after a number of patches as the step's cancel button does: the
// library's flag and the thread's own request.
int cancelAfterPatches = -1;
int patchesSeen = 0;
MeasureThread* running = nullptr;
// Rows of page 1 the crash backup held when each line after the first began to arrive.
QString backupPath;
std::vector<int> backupRowsAtLineStart;
int measuredRowsInBackup()
{
    ZudiruvTarget stored{};
    stored.Patches_X = 10;
    stored.Patches_Y = 10;
    stored.Number_of_Pages = 2;
    Zudiruv_InitTarget(&stored);
    int rows = -1;
    if (TargetUtil::loadMeasurement(backupPath, &stored, false)) {
        rows = 0;
        for (int r = 0; r < 10; ++r)
            rows += stored.Row_Table[r][0].Measured != 0 ? 1 : 0;
    }
    Zudiruv_FreeTarget(&stored);
    return rows;
}

void countPatches(int, int)
{
    ++patchesSeen;
    if (!backupPath.isEmpty() && patchesSeen % 10 == 1 && patchesSeen > 1 && patchesSeen < 100)
        backupRowsAtLineStart.push_back(measuredRowsInBackup());
    if (patchesSeen == cancelAfterPatches) {
        Zudiruv_Set_s_bCancel(1);
        if (running)
            running->cancelRequested = true;
    }
}

// A persona, and whether its scans store a row mirrored against the table's patch positions: the
// row scan of the T50 begins at the far column and stores its first reading in column 0, the column
// scan of the T40 stores each reading at the position it was taken.
struct Persona {
    const char* name;
    bool rowsMirrored;
};

class MeasureThreadOnSimulator : public TestHome, public ::testing::WithParamInterface<Persona> {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        ASSERT_TRUE(sim.Started());
        Zudiruv_Set_s_nEnableSocket(1);
        ASSERT_EQ(Zudiruv_OpenTcpConnection("127.0.0.1", sim.tcpPort), 1);
        ASSERT_NE(Zudiruv_Init(0, 0), 0);
        Zudiruv_Set_s_bCancel(0);
        // The simulator's table: its limits and the white tile that target measuring calibrates on.
        Zudiruv_Set_s_nXYTableMaxX(4000);
        Zudiruv_Set_s_nXYTableMaxY(3000);
        Zudiruv_Set_s_nXYTableWhiteRefX(3600);
        Zudiruv_Set_s_nXYTableWhiteRefY(200);
        Zudiruv_SetProgressor(countPatches);
        patchesSeen = 0;
        cancelAfterPatches = -1;
        folder = home.path() + "/Measurements";
    }

    void TearDown() override
    {
        Zudiruv_SetProgressor(nullptr);
        running = nullptr;
        Zudiruv_FreeTarget(&target);
        Zudiruv_CloseTcpConnection();
    }

    // A chart of `pages` pages of 10 x 10 patches over the simulator's chart; every page lies on the
    // same corners, as a sheet put in the same place.
    void layTarget(int pages)
    {
        tessora::test::LayTableChart(target, 10, 10, pages);
        target.Current_Page = 1;
        ASSERT_EQ(Zudiruv_InitTarget(&target), 1);
    }

    void prepare(MeasureThread& thread)
    {
        thread.target = &target;
        thread.jobName = "Chart job";
        thread.measurementsFolder = folder;
        thread.calibrateFirst = true;
        thread.instrumentConnected = true;
        thread.firmwareVersion = 4.2;
    }

    static void runToEnd(MeasureThread& thread)
    {
        thread.start();
        ASSERT_TRUE(thread.wait(QDeadlineTimer(120000))) << "the run ends";
    }

    // L*a*b* of the chart's true spectrum under each patch of the record's page, as the device
    // library would compute it with its current illuminant and observer.
    std::vector<Lab> truth()
    {
        std::string list;
        for (int row = 0; row < 10; ++row)
            for (int column = 0; column < 10; ++column) {
                int x = 0, y = 0;
                EXPECT_EQ(GetPatchPosition(&target, GetParam().rowsMirrored ? 9 - column : column, row, &x, &y), 1);
                list += "(" + std::to_string(x) + "," + std::to_string(y) + "),";
            }
        std::istringstream in(python("from kandrelsim.chart import Chart; ch=Chart((1000,500),(3000,500),(3000,2500),10,10)\n"
                                     "for x,y in [" + list + "]: print(*ch.spectrum_at(x,y))"));
        std::vector<Lab> out;
        ZudiruvData* scratch = Zudiruv_Get_s_ZudiruvData();
        const ZudiruvData saved = *scratch;
        for (int k = 0; k < 100; ++k) {
            for (double& v : scratch->Spectrum)
                in >> v;
            Zudiruv_CalculateColorVal(Zudiruv_Get_s_nIlluminant(), Zudiruv_Get_s_nObserver());
            out.push_back({scratch->Lab_L, scratch->Lab_a, scratch->Lab_b});
        }
        *scratch = saved;
        return out;
    }

    // Every patch of the page in the stored file is nearest its own chart patch and close to it.
    void expectPageMatchesChart(const ZudiruvTarget& stored, int page, const std::vector<Lab>& colours)
    {
        for (int row = 0; row < 10; ++row)
            for (int column = 0; column < 10; ++column) {
                const ZudiruvData& p = stored.Row_Table[row + (page - 1) * 10][column];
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

    int sent(const std::string& prefix)
    {
        int n = 0;
        for (auto& e : sim.Entries("cmd"))
            if (e.size() > 2 && e[2].rfind(prefix, 0) == 0)
                ++n;
        return n;
    }

    SimulatorProcess sim{GetParam().name};
    ZudiruvTarget target{};
    QString folder;
};

} // namespace

TEST_P(MeasureThreadOnSimulator, TwoPagesMeasuredAndStored)
{
    layTarget(2);
    MeasureThread thread;
    prepare(thread);
    QSignalSpy progress(&thread, &MeasureThread::measureProgress);

    if (GetParam().rowsMirrored) // measured line by line: the backup follows every line
        backupPath = folder + "/currentMeasurement.bin";
    backupRowsAtLineStart.clear();
    runToEnd(thread);
    backupPath.clear();
    EXPECT_EQ(thread.result, MeasureThread::Done) << thread.errorText.toStdString();
    EXPECT_EQ(target.Current_Page, 2);
    if (GetParam().rowsMirrored) {
        EXPECT_EQ(backupRowsAtLineStart, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    }
    EXPECT_EQ(sent("ML="), 10) << "one scan per line";
    EXPECT_TRUE(QFileInfo::exists(folder + "/currentMeasurement.bin"));
    QCoreApplication::processEvents();
    QStringList texts;
    for (const auto& call : progress)
        texts << call.at(0).toString();
    EXPECT_TRUE(texts.contains("Measuring Page 1 of 2. Please Wait..."));
    EXPECT_EQ(texts.last(), "Measurement of page 1 is complete. Press 'Start' to continue.");

    // The step starts the same thread again for the next page.
    runToEnd(thread);
    EXPECT_EQ(thread.result, MeasureThread::Done) << thread.errorText.toStdString();
    EXPECT_EQ(target.Current_Page, 3);

    ZudiruvTarget stored{};
    stored.Patches_X = 10;
    stored.Patches_Y = 10;
    stored.Number_of_Pages = 2;
    ASSERT_EQ(Zudiruv_InitTarget(&stored), 1);
    ASSERT_TRUE(TargetUtil::loadMeasurement(folder + "/lastMeasurement.bin", &stored, false));
    const std::vector<Lab> colours = truth();
    expectPageMatchesChart(stored, 1, colours);
    expectPageMatchesChart(stored, 2, colours);
    Zudiruv_FreeTarget(&stored);
}

TEST_P(MeasureThreadOnSimulator, WithoutAnInstrumentThePageIsAnErrorNotMeasured)
{
    layTarget(1);
    MeasureThread thread;
    prepare(thread);
    thread.instrumentConnected = false;
    runToEnd(thread);
    EXPECT_EQ(thread.result, MeasureThread::Failed);
    EXPECT_EQ(thread.errorText, "No instrument connected");
    EXPECT_EQ(target.Current_Page, 1);
    EXPECT_EQ(sent("ML="), 0);
    EXPECT_FALSE(QFileInfo::exists(folder + "/lastMeasurement.bin"));
}

TEST_P(MeasureThreadOnSimulator, CancelMidPageSendsOneStopAndEndsCancelled)
{
    layTarget(1);
    MeasureThread thread;
    prepare(thread);
    running = &thread;
    cancelAfterPatches = 25;
    runToEnd(thread);
    EXPECT_EQ(thread.result, MeasureThread::Cancelled);
    EXPECT_TRUE(thread.errorText.isEmpty());
    // The simulator records what it received asynchronously.
    EXPECT_TRUE(sim.WaitForTranscript([](const auto& entries) {
        return std::any_of(entries.begin(), entries.end(),
                           [](const auto& e) { return e.size() > 2 && e[0] == "cmd" && e[2].rfind("STOP", 0) == 0; });
    }));
    EXPECT_EQ(sent("STOP"), 1);
    EXPECT_EQ(target.Current_Page, 1) << "a cancelled page is not counted";
    EXPECT_FALSE(QFileInfo::exists(folder + "/lastMeasurement.bin"));
}

INSTANTIATE_TEST_SUITE_P(TableModels, MeasureThreadOnSimulator,
                         ::testing::Values(Persona{"t50", true}, Persona{"t40", false}));

TEST(MeasureThreadRoutine, ChosenByModelTextInOrder)
{
    using R = MeasureThread::Routine;
    const std::vector<std::pair<const char*, R>> cases = {
        {"Zudiruv Pivra QMX", R::Pivra}, {"PIVRA-VQ", R::Pivra},    {"Zudiruv QMX nox", R::Qmx},
        {"Zudiruv nox", R::Nox},          {"Zudiruv vq", R::Vq},      {"Zudiruv-vq", R::XYTable},
        {"Zudiruv T50 RT", R::XYTable},   {"Zudiruv T40", R::XYTable}, {"Zudiruv pivra", R::XYTable},
    };
    for (const auto& [model, routine] : cases)
        EXPECT_EQ(MeasureThread::routineForModel(model), routine) << model;
}
