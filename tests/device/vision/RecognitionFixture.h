// What the recognizer tests share: a device working in a scratch folder, a target record freed
// after each test, generated charts with their truth, the evaluation log, test rectangles and the
// corners auto-positioning stores.
#pragma once

#include "VisionTestSupport.h"
#include "../link/LinkTestDevice.h"

#include "kandrel/target.h"

#include <gtest/gtest.h>
#include <json/json.h>
#include <opencv2/core.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace tessora::test {

// Image pixel to table units of the generated charts: 4 units a pixel, the image turned.
constexpr double kChartAffine[6] = {0.0, 4.0, 120.0, 4.0, 0.0, 60.0};

// The corners of a w x h rectangle at (x, y): top left, bottom left, bottom right, top right.
inline std::vector<cv::Point> Box(int x, int y, int w, int h)
{
    return {{x, y}, {x, y + h}, {x + w, y + h}, {x + w, y}};
}

class RecognitionFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::snprintf(device->paths.s_pZudiruvPath, sizeof device->paths.s_pZudiruvPath, "%s", work.path.c_str());
    }
    void TearDown() override { Zudiruv_FreeTarget(target.get()); }

    // A generated patch grid in the input folder and a target whose recognition copy matches it.
    Json::Value Chart(const std::string& arguments, int rows, int cols, double resolution = 0.25)
    {
        return GeneratedChart(work.path, "grid", rows, cols, arguments, resolution, kChartAffine, *target, &*device);
    }

    std::string Evaluation() { return ReadWhole(work / "Output/image/evaluation.txt"); }

    // Auto-positioning from the image stored the chart's true corners as table positions: image
    // corners top left, bottom left, bottom right, top right are the target's 1, 0, 3, 2, taken
    // through the recognition copy's affine, the right-hand ones less the table's position offsets.
    void ExpectCornersStoredAsTablePositions(const Json::Value& truth, double tolerance)
    {
        const double* a = target->ImageSection.affineTrans;
        const double dx = device->table.s_nXYTablePositionOffsetX, dy = device->table.s_nXYTablePositionOffsetY;
        const struct {
            int corner;
            int image;
            cv::Point2d offset;
        } stored[] = {{1, 0, {0, 0}}, {0, 1, {0, 0}}, {3, 2, {0, dy}}, {2, 3, {dx, dy}}};
        for (const auto& s : stored) {
            const double x = truth["corners"][s.image][0].asDouble();
            const double y = truth["corners"][s.image][1].asDouble();
            const cv::Point2d expected = cv::Point2d(a[0] * x + a[1] * y + a[2], a[3] * x + a[4] * y + a[5]) - s.offset;
            EXPECT_NEAR(target->Corner_X[s.corner], expected.x, tolerance) << "corner " << s.corner;
            EXPECT_NEAR(target->Corner_Y[s.corner], expected.y, tolerance) << "corner " << s.corner;
        }
    }

    ScratchFolder work;
    LinkTestDevice device;
    std::unique_ptr<ZudiruvTarget> target = std::make_unique<ZudiruvTarget>();
};

} // namespace tessora::test
