/*
 * Fills the caller's target record with a picture, either from the camera or from image.jpg in the
 * library's working folder. The mode picks the way, and the moving variant first drives the head
 * through a fixed sequence. The shared head-lowered flag is updated next to each command that
 * raises or lowers the head, so the two must be changed together.
 */
#include "chart/camera/CaptureImage.h"

#include "wizard/InstrumentParking.h"

#include "kandrel/camera.h"
#include "kandrel/library.h"
#include "kandrel/link.h"
#include "kandrel/settings.h"
#include "kandrel/table.h"

#include <QByteArray>

#include <array>
#include <cstring>
#include <functional>

namespace {

// Where the head goes to take the sheet's picture free of it.
constexpr int ClearHeadX = 1800;
constexpr int ClearHeadY = 220;
constexpr int CameraViewX = 0;
constexpr int CameraViewY = 1350;

int loadWorkingFolderImage(ZudiruvTarget* target)
{
    std::array<char, 260> workingPath{}; // the size the library's header gives
    Zudiruv_GetWorkingPathTRO(workingPath.data());
    // Forces a terminator into the last byte, because the QByteArray below reads up to the first
    // zero.
    workingPath.back() = '\0';
    const QByteArray path = QByteArray(workingPath.data()) + "/Input/image.jpg";
    return Zudiruv_LoadImage(path.constData(), target);
}

} // namespace

int CaptureImage::capture(ZudiruvTarget* target, int mode)
{
    text.clear();
    switch (mode) {
    case NewImage: {
        const int result = Zudiruv_GetImage(0, -1, 2, target, 0);
        setHeadLowered(false); // the capture raises the head
        return result;
    }
    case WorkingFolderImage:
        return loadWorkingFolderImage(target);
    case WorkingFolderImageAfterMove: {
        // The order matters: the head travels, goes down and up at the clear spot, and only then
        // moves on to the camera position.
        const std::function<void()> steps[] = {
            [] { Zudiruv_moveabsxy(ClearHeadX, ClearHeadY); },
            [] { Zudiruv_SendCommand("D\r"); setHeadLowered(true); },
            [] { Zudiruv_SendCommand("U\r"); setHeadLowered(false); },
            [] { Zudiruv_moveabsxy(CameraViewX, CameraViewY); },
        };
        Zudiruv_SendCommand("U\r");
        setHeadLowered(false);
        for (const auto& step : steps) {
            // Cancel is polled before each step, so the steps still outstanding are not sent and
            // no picture is loaded.
            if (Zudiruv_Get_s_bCancel() == 1)
                return 0;
            step();
        }
        return loadWorkingFolderImage(target);
    }
    default:
        return 0;
    }
}
