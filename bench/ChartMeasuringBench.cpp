// Host time per patch of measuring a 49 x 33 chart (1,617 patches) through the program's measuring
// thread on the simulated T50 table, display included: the thread measures line by line over the
// exported interface and the chart display paints every reported patch in the GUI thread. The
// simulator replies without mechanical delay and runs in its own process.
#include "MeasuringBench.h"
#include "../tests/support/SimulatorFixture.h"
#include "chart/measuring/MeasureChartTarget.h"
#include "chart/measuring/MeasureThread.h"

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

namespace {

using bench::kColumns;
using bench::kPatches;
using bench::kRows;

void BM_MeasureChart49x33WithDisplay(benchmark::State& state)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    tessora::test::SimulatorProcess sim("t50");
    Zudiruv_Set_s_nEnableSocket(1);
    const std::string sheet = tessora::test::TableChartControl(kColumns, kRows);
    if (!sim.Started() || sim.Control(sheet) != "ok" ||
        Zudiruv_OpenTcpConnection("127.0.0.1", sim.tcpPort) != 1 || Zudiruv_Init(0, 0) == 0) {
        state.SkipWithError("simulator set-up failed");
        return;
    }
    Zudiruv_Set_s_nXYTableMaxX(4000);
    Zudiruv_Set_s_nXYTableMaxY(3000);
    Zudiruv_Set_s_nXYTableWhiteRefX(3600);
    Zudiruv_Set_s_nXYTableWhiteRefY(200);

    ZudiruvTarget job{};
    tessora::test::LayTableChart(job, kColumns, kRows);
    job.Current_Page = 1;

    QTabWidget tabs;
    tabs.resize(1100, 700);
    tabs.show();
    bench::PerPatchTimes times;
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
        // The GUI thread waits in its event loop, as the program's does, and paints as patches come.
        const bool shown = times.Pass([&] {
            QEventLoop loop;
            QObject::connect(&thread, &QThread::finished, &loop, &QEventLoop::quit);
            thread.start();
            loop.exec();
            QCoreApplication::processEvents();
            return thread.result == MeasureThread::Done && painted == kPatches;
        });
        Zudiruv_SetProgressor(nullptr);
        if (!shown) {
            state.SkipWithError("the chart was not measured and shown");
            break;
        }
        state.PauseTiming();
        sim.Control("clear");
        state.ResumeTiming();
    }
    times.Report(state, "gui_cpu_ms_per_patch");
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
