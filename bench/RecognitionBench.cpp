// Recognition of a generated 26 x 20 chart photographed at 0.08 mm per pixel (3,819 x 3,106
// pixels, 11.9 megapixels): the whole driver (`Zudiruv_RecognizeTarget_d`: image file, patch-grid
// recognizer, centres to table positions) and each recognizer alone. Auto-positioning from the
// image (`Zudiruv_AutoPositioning_UseImage_d`) on a 24 x 18 chart with auto-positioning lines at
// the same resolution (3,787 x 3,075 pixels, 11.6 megapixels).
#include "../tests/device/link/LinkTestDevice.h"
#include "../tests/device/vision/VisionTestSupport.h"
#include "kandrel/camera.h"
#include "kandrel/target.h"
#include "vision/ImageFiles.h"
#include "vision/TargetRecognition.h"
#include "vision/patchgrid/PatchGridRecognizer.h"
#include "vision/rigid/RigidTargetRecognizer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kImageRows = 20;
constexpr int kImageColumns = 26;
constexpr int kLinesRows = 18;
constexpr int kLinesColumns = 24;

struct Chart {
    tessora::test::ScratchFolder scratch;
    std::string folder = scratch.path;
    bool ready = false;

    // `kind` and its options as tests/support/camera_images.py takes them.
    Chart(const std::string& kind, int rows, int columns, const std::string& options)
    {
        if (folder.empty())
            return;
        std::filesystem::create_directories(folder + "/Input");
        ready = tessora::test::MakeImages(kind + " " + folder + "/Input/image.jpg --rows " + std::to_string(rows)
                                          + " --cols " + std::to_string(columns) + " --resolution 0.08 " + options);
    }
};

Chart& TheChart()
{
    static Chart chart("grid", kImageRows, kImageColumns, "--tilt 1.5 --blur 1 --missing 3 --seed 9");
    return chart;
}

Chart& TheLinesChart()
{
    static Chart chart("lines", kLinesRows, kLinesColumns, "--tilt 1.5 --blur 1 --seed 9");
    return chart;
}

// A target whose recognition copy matches the chart, the device working in the chart's folder.
bool Prepare(tessora::test::LinkTestDevice& device, ZudiruvTarget& t, const std::string& folder,
             int rows = kImageRows, int columns = kImageColumns)
{
    std::snprintf(device->paths.s_pZudiruvPath, sizeof device->paths.s_pZudiruvPath, "%s", folder.c_str());
    const double affine[6] = {0.0, 1.28, 100.0, 1.28, 0.0, 50.0};
    return tessora::test::PrepareChartTarget(t, &*device, rows, columns, 0.08, affine);
}

// A device and a target prepared for the chart; the target's rows go with it.
struct PreparedTarget {
    tessora::test::LinkTestDevice device;
    std::unique_ptr<ZudiruvTarget> target = std::make_unique<ZudiruvTarget>();
    bool ready = false;

    explicit PreparedTarget(const Chart& chart, int rows = kImageRows, int columns = kImageColumns)
    {
        ready = chart.ready && Prepare(device, *target, chart.folder, rows, columns);
    }
    ~PreparedTarget()
    {
        if (ready)
            Zudiruv_FreeTarget(target.get());
    }
};

// With the chart's image bytes and the target's recognition copy: what the driver hands a recognizer.
struct ImageAndCopy : PreparedTarget {
    std::unique_ptr<ZudiruvTarget> copy = std::make_unique<ZudiruvTarget>();
    std::vector<std::uint8_t> bytes;
    bool imageRead = false;

    explicit ImageAndCopy(const Chart& chart) : PreparedTarget(chart)
    {
        if (!ready || kandrel::vision::readFileBytes((chart.folder + "/Input/image.jpg").c_str(), bytes) != 0)
            return;
        kandrel::vision::MakeRecognitionCopy(*target, *copy);
        imageRead = true;
    }
};

// Times `once` over the iterations; a run that fails ends the benchmark with `failure`.
template <typename Run>
void Measure(benchmark::State& state, bool ready, const char* failure, Run once)
{
    if (!ready) {
        state.SkipWithError("chart not generated");
        return;
    }
    for (auto _ : state)
        if (!once()) {
            state.SkipWithError(failure);
            break;
        }
}

void BM_RecognizeTarget(benchmark::State& state)
{
    PreparedTarget input(TheChart());
    Measure(state, input.ready, "chart not recognised",
            [&] { return Zudiruv_RecognizeTarget_d(&*input.device, input.target.get()) == 1; });
}
BENCHMARK(BM_RecognizeTarget)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PatchGridRecognizer(benchmark::State& state)
{
    Chart& chart = TheChart();
    ImageAndCopy input(chart);
    if (input.imageRead)
        std::filesystem::create_directories(chart.folder + "/Output/image");
    Measure(state, input.imageRead, "chart not recognised", [&] {
        kandrel::vision::PatchGridRecognizer recognizer(*input.copy, input.bytes, chart.folder, {0, 0, 0, 0});
        return recognizer.recognize(chart.folder + "/Output/image");
    });
}
BENCHMARK(BM_PatchGridRecognizer)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RigidRecognizer(benchmark::State& state)
{
    Chart& chart = TheChart();
    ImageAndCopy input(chart);
    Measure(state, input.imageRead, "chart not recognised", [&] {
        kandrel::vision::RigidTargetRecognizer recognizer;
        recognizer.savePatchCenters = true;
        kandrel::vision::PointList centres;
        kandrel::vision::TargetCorners corners;
        std::string error;
        return recognizer.recognize(*input.copy, input.bytes.data(), input.bytes.size(), centres, corners,
                                    chart.folder + "/Output/image", error, false, {0, 0, 0, 0})
            == 1;
    });
}
BENCHMARK(BM_RigidRecognizer)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AutoPositioningUseImage(benchmark::State& state)
{
    PreparedTarget input(TheLinesChart(), kLinesRows, kLinesColumns);
    if (input.ready)
        input.target->Use_AutoPositioning_Lines = 1;
    Measure(state, input.ready, "lines not recognised", [&] {
        return Zudiruv_AutoPositioning_UseImage_d(&*input.device, input.target.get()) == 1
            && input.target->Autopos_Result_Code == 5;
    });
}
BENCHMARK(BM_AutoPositioningUseImage)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
