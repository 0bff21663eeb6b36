// Host time per patch of measuring a 49 x 33 chart (1,617 patches) through the program's measuring
// thread on the simulated T50 table, display included: the thread measures line by line over the
// exported interface and the chart display paints every reported patch in the GUI thread. The
// simulator replies without mechanical delay and runs in its own process.
#include "../tests/support/SimulatorFixture.h"
#include "chart/MeasureChartTarget.h"
#include "chart/MeasureThread.h"

#include <kandrel/errors.h>
#include <kandrel/link.h>
#include <kandrel/records.h>
#include <kandrel/session.h>
#include <kandrel/settings.h>
#include <kandrel/table.h>
#include <kandrel/target.h>

#include <QApplication>
#include <QEventLoop>
#include <QTabWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

namespace {

constexpr int kColumns = 49;
constexpr int kRows = 33;
constexpr int kPatches = kColumns * kRows;

double ThreadCpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_MeasureChart49x33WithDisplay(benchmark::State& state)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    tessora::test::SimulatorProcess sim("t50");
    Zudiruv_Set_s_nEnableSocket(1);
    if (!sim.Started() || sim.Control("chart 1000 500 3000 500 3000 2500 49 33") != "ok" ||
        Zudiruv_OpenTcpConnection("127.0.0.1", sim.tcpPort) != 1 || Zudiruv_Init(0, 0) == 0) {
        state.SkipWithError("simulator set-up failed");
        return;
    }
    Zudiruv_Set_s_nXYTableMaxX(4000);
    Zudiruv_Set_s_nXYTableMaxY(3000);
    Zudiruv_Set_s_nXYTableWhiteRefX(3600);
    Zudiruv_Set_s_nXYTableWhiteRefY(200);

    ZudiruvTarget job{};
    job.Patches_X = kColumns;
    job.Patches_Y = kRows;
    job.Number_of_Pages = 1;
    job.Number_of_Patches = kPatches;
    job.Current_Page = 1;
    job.Target_Size_X = 100.0;
    job.Target_Size_Y = 100.0;
    const int xs[4] = {1000, 3000, 3000, 1000}, ys[4] = {500, 500, 2500, 2500};
    for (int k = 0; k < 4; ++k) {
        job.Corner_X[k] = xs[k];
        job.Corner_Y[k] = ys[k];
    }
    job.Fast_Measuring_Mode = 1;

    QTabWidget tabs;
    tabs.resize(1100, 700);
    tabs.show();
    double wall = 0.0, gui = 0.0;
    int measured = 0;
    for (auto _ : state) {
        MeasureChartTarget chart(nullptr, &tabs, &job, 3, false, true, 1);
        Zudiruv_SetProgressor(&MeasureChartTarget::onPatchMeasured);
        int painted = 0;
        QObject::connect(&chart, &MeasureChartTarget::closeSplashScreen, [&] { ++painted; });
        MeasureThread thread;
        thread.target = chart.record();
        thread.jobName = "Bench";
        thread.measurementsFolder = home.path() + "/Measurements";
        thread.instrumentConnected = true;
        thread.firmwareVersion = 4.2;
        const auto start = std::chrono::steady_clock::now();
        const double guiStart = ThreadCpuSeconds();
        // The GUI thread waits in its event loop, as the program's does, and paints as patches come.
        QEventLoop loop;
        QObject::connect(&thread, &QThread::finished, &loop, &QEventLoop::quit);
        thread.start();
        loop.exec();
        QCoreApplication::processEvents();
        gui += ThreadCpuSeconds() - guiStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        Zudiruv_SetProgressor(nullptr);
        if (thread.result != MeasureThread::Done || painted != kPatches) {
            state.SkipWithError("the chart was not measured and shown");
            break;
        }
        measured += kPatches;
        state.PauseTiming();
        sim.Control("clear");
        state.ResumeTiming();
    }
    if (measured > 0) {
        state.counters["wall_ms_per_patch"] = wall * 1e3 / measured;
        state.counters["gui_cpu_ms_per_patch"] = gui * 1e3 / measured;
    }
    Zudiruv_CloseTcpConnection();
}

} // namespace

BENCHMARK(BM_MeasureChart49x33WithDisplay)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
