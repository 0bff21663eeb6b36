// Auto-positioning from a camera image: the target's four corners found by its printed
// auto-positioning lines or, failing those, by the rigid recognizer on its patch grid, and stored
// as table positions.
#include "object/ZudiruvOperations.h"
#include "vision/AutoPositioningOutcome.h"
#include "vision/ImageFiles.h"
#include "vision/RecognitionFiles.h"
#include "vision/TargetRecognition.h"
#include "vision/VisionText.h"
#include "vision/aplines/ApLinesRecognizer.h"
#include "vision/rigid/RigidTargetRecognizer.h"

#include <cmath>
#include <memory>

using namespace kandrel::vision;

namespace {

constexpr int kLinesDetected = 5;
constexpr int kCornersDetected = 6;
constexpr int kFailed = 0;

// Image pixel to table units, rounded half away from zero as the positioning stores them.
cv::Point ToTable(cv::Point p, const double a[6])
{
    return {static_cast<int>(std::round(static_cast<float>(a[0] * p.x + a[1] * p.y + a[2]))),
            static_cast<int>(std::round(static_cast<float>(a[3] * p.x + a[4] * p.y + a[5])))};
}

} // namespace

int CZudiruvOperations::AutoPositioning_UseImage(ZudiruvTarget* target)
{
    std::vector<std::uint8_t> bytes;
    std::string outputFolder;
    if (!target || !PrepareRecognition(*this, *target, "autopositioning", bytes, outputFolder))
        return 0;
    ZudiruvTarget& t = *target;
    const ZudiruvImageSection& s = t.ImageSection;
    DeleteAPPreviewImage();
    if (s_bCancel == 1)
        return 0;

    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    readPageRecognitionMargins(t, &left, &top, &right, &bottom);
    auto copy = std::make_unique<ZudiruvTarget>();
    MakeRecognitionCopy(t, *copy);
    const int firmware = Protocol.nFirmwareVersion;
    autoPositioningResultText(t, -1, firmware);
    const bool debugImages = s_bLogCommands != 0;

    TargetCorners corners;
    corners.fill(cv::Point(-1, -1));
    int code = kFailed;
    if (t.Use_AutoPositioning_Lines == 1 && t.AutoposLinesInverted == 0) {
        ApLinesRecognizer lines;
        std::array<cv::Point, 5> points;
        std::string error;
        if (recognizeApLines(lines, *copy, bytes.data(), bytes.size(), points, corners, outputFolder, error,
                             debugImages)
            == 1)
            code = kLinesDetected;
        if (!error.empty())
            DebugText(*this, error + "\n");
    }
    if (code == kFailed) {
        RigidTargetRecognizer rigid;
        PointList centres;
        std::string error;
        // The recognizers read the margins as the image's left, top, right and bottom.
        if (rigid.recognize(*copy, bytes.data(), bytes.size(), centres, corners, outputFolder, error, debugImages,
                            {top, right, bottom, left})
            == 1)
            code = kCornersDetected;
        if (!error.empty())
            DebugText(*this, error + "\n");
    }
    autoPositioningResultText(t, code, firmware);
    if (code == kFailed)
        return 0;

    // Image corners top-left, bottom-left, bottom-right, top-right are the target's corners 1, 0, 3, 2.
    const cv::Point tl = ToTable(corners[0], s.affineTrans);
    const cv::Point bl = ToTable(corners[1], s.affineTrans);
    const cv::Point br = ToTable(corners[2], s.affineTrans);
    const cv::Point tr = ToTable(corners[3], s.affineTrans);
    t.Corner_X[1] = tl.x;
    t.Corner_Y[1] = tl.y;
    t.Corner_X[0] = bl.x;
    t.Corner_Y[0] = bl.y;
    t.Corner_X[3] = br.x;
    t.Corner_Y[3] = br.y - s_nXYTablePositionOffsetY;
    t.Corner_X[2] = tr.x - s_nXYTablePositionOffsetX;
    t.Corner_Y[2] = tr.y - s_nXYTablePositionOffsetY;
    t.Pos_Number = 1;
    return 1;
}
