// A report of 1,000 host records over about 20 sheets, with a cross-tab and a picture per record,
// written to PDF and to HTML. Reported per sheet. Run: build/bench/report_output_bench
#include "reportengine/RptEngine.h"
#include "reportengine/RptCrossTabObject.h"
#include "reportengine/RptFieldObject.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRecords = 1000;

void answer(RptEngine& engine, const QImage& swatch)
{
    QObject::connect(&engine, &RptEngine::setDSInfo, [](DataSetInfo& info) { info.recordCount = kRecords; });
    QObject::connect(&engine, &RptEngine::setValue, [](int recNo, const QString& name, QVariant& value, int) {
        if (name == "name")
            value = QStringLiteral("Patch %1").arg(recNo);
        else if (name == "L")
            value = 20 + recNo % 80;
        else if (name == "a" || name == "b")
            value = (recNo % 41) - 20;
        else if (name == "dE")
            value = (recNo % 60) / 10.0;
    });
    QObject::connect(&engine, &RptEngine::setValueImage,
                     [swatch](int, const QString&, QImage& image, int) { image = swatch; });
    QObject::connect(&engine, &RptEngine::setField, [](RptFieldObject& field) {
        if (field.crossTab())
            field.crossTab()->rowCount = 6;
        else if (field.parentCrossTab)
            field.value = QString::number(field.crossTabRow * 10 + field.crossTabColumn);
    });
}

void BM_Report(benchmark::State& state)
{
    const bool html = state.range(0) == 1;
    QImage swatch(64, 32, QImage::Format_RGB32);
    swatch.fill(QColor(30, 120, 200));
    QTemporaryDir dir;
    RptEngine engine;
    if (!engine.loadReport(QStringLiteral(TESSORA_SOURCE_DIR "/tests/fixtures/reportengine/bench_report.xml"))) {
        state.SkipWithError("template not loaded");
        return;
    }
    answer(engine, swatch);
    QElapsedTimer timer;
    qint64 elapsed = 0;
    for (auto _ : state) {
        timer.start();
        const bool written = html ? engine.printHTML(dir.filePath("bench.html"), false)
                                  : engine.printPDF(dir.filePath("bench.pdf"), false);
        elapsed += timer.elapsed();
        if (!written)
            state.SkipWithError("report not written");
    }
    // HTML output keeps y growing across sheets, so its sheet count is not a page count: time per
    // printed PDF sheet of the same report is the comparable figure.
    constexpr int kPrintedSheets = 20;
    state.counters["sheets"] = engine.totalPages();
    state.counters["ms_per_printed_sheet"] = double(elapsed) / double(state.iterations()) / kPrintedSheets;
}
BENCHMARK(BM_Report)->Arg(0)->Arg(1)->ArgName("html")->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qSetMessagePattern(QStringLiteral("%{if-warning}%{message}%{endif}"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
