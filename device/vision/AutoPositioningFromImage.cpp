// Auto-positioning from a camera image: the target's four corners found by its printed
// auto-positioning lines or, failing those, by the rigid recognizer on its patch grid, and stored
// as table positions.
#include "object/ZudiruvOperations.h"
#include "vision/AutoPositioningOutcome.h"
#include "vision/ImageLibraries.h"
#include "vision/TargetRecognition.h"
#include "vision/VisionText.h"

#include <cmath>
#include <memory>

using namespace kandrel::vision;

namespace {

struct TablePoint {
    int x;
    int y;
};

// Image pixel to table units, rounded half away from zero as the positioning stores them.
TablePoint ToTable(const std::array<int, 2>& p, const double a[6])
{
    return {static_cast<int>(std::round(static_cast<float>(a[0] * p[0] + a[1] * p[1] + a[2]))),
            static_cast<int>(std::round(static_cast<float>(a[3] * p[0] + a[4] * p[1] + a[5])))};
}

} // namespace

int CZudiruvOperations::AutoPositioning_UseImage(ZudiruvTarget* target)
{
    std::vector<std::uint8_t> bytes;
    std::string outputFolder;
    const CameraEngine* engine = target ? PrepareRecognition(*this, *target, "autopositioning", bytes, outputFolder)
                                        : nullptr;
    if (!engine)
        return 0;
    ZudiruvTarget& t = *target;
    const ZudiruvImageSection& s = t.ImageSection;
    DeleteAPPreviewImage();
    if (run.s_bCancel == 1)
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
    const bool debugImages = linkSettings.s_bLogCommands != 0;

    PixelCorners corners;
    std::vector<std::string> messages;
    // The recognizers read the margins as the image's left, top, right and bottom.
    const CornerSource source
        = engine->findCorners(*copy, bytes, outputFolder, debugImages,
                              t.Use_AutoPositioning_Lines == 1 && t.AutoposLinesInverted == 0, {top, right, bottom, left},
                              corners, messages);
    for (const std::string& message : messages)
        DebugText(*this, message + "\n");
    const int code = static_cast<int>(source);
    autoPositioningResultText(t, code, firmware);
    if (source == CornerSource::None)
        return 0;

    // Image corners top-left, bottom-left, bottom-right, top-right are the target's corners 1, 0, 3, 2.
    const TablePoint tl = ToTable(corners[0], s.affineTrans);
    const TablePoint bl = ToTable(corners[1], s.affineTrans);
    const TablePoint br = ToTable(corners[2], s.affineTrans);
    const TablePoint tr = ToTable(corners[3], s.affineTrans);
    t.Corner_X[1] = tl.x;
    t.Corner_Y[1] = tl.y;
    t.Corner_X[0] = bl.x;
    t.Corner_Y[0] = bl.y;
    t.Corner_X[3] = br.x;
    t.Corner_Y[3] = br.y - table.s_nXYTablePositionOffsetY;
    t.Corner_X[2] = tr.x - table.s_nXYTablePositionOffsetX;
    t.Corner_Y[2] = tr.y - table.s_nXYTablePositionOffsetY;
    t.Pos_Number = 1;
    return 1;
}
