#pragma once
// The camera engine: image decoding, QR reading and the recognizers, with OpenCV, ZBar, libexif and
// JsonCpp behind them. The device library loads it (a shared object of its own beside the library)
// on the first camera call, so that a client that never uses the camera never loads those
// libraries. Both sides are built from one tree, so the table passes C++ types.
#include "kandrel/records.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kandrel::vision {

// Image corners in pixels: top-left, bottom-left, bottom-right, top-right; x and y each.
using PixelCorners = std::array<std::array<int, 2>, 4>;

// What found the corners in `CameraEngine::findCorners`.
enum class CornerSource { None = 0, Lines = 5, PatchGrid = 6 };

struct CameraEngine {
    // sizeof(CameraEngine) of the engine's build: a stale engine beside a newer library is refused.
    std::size_t size;

    // The image file decodes (a reduced decode reads the whole stream at a fraction of the cost).
    bool (*imageFileDecodes)(const std::string& path);

    // The patch-grid recognizer; true when it wrote the patch centres into the output folder.
    bool (*recognizePatchGrid)(const ZudiruvTarget& copy, const std::vector<std::uint8_t>& imageBytes,
                               const std::string& libraryPath, std::array<int, 4> margins, bool debugImages,
                               const std::string& outputFolder);

    // The rigid recognizer, the patch grid's fall-back.
    bool (*recognizeRigid)(const ZudiruvTarget& copy, const std::vector<std::uint8_t>& imageBytes,
                           const std::string& outputFolder, bool debugImages, std::array<int, 4> margins,
                           std::string& error);

    // The target's corners from its auto-positioning lines (when `tryLines`), else from its patch
    // grid; the recognizers' messages in `messages`.
    CornerSource (*findCorners)(const ZudiruvTarget& copy, const std::vector<std::uint8_t>& imageBytes,
                                const std::string& outputFolder, bool debugImages, bool tryLines,
                                std::array<int, 4> margins, PixelCorners& corners, std::vector<std::string>& messages);

    // The QR code's text in the image's region, or "" with the reason in `error`.
    std::string (*readQrCode)(int debugLevel, const std::vector<std::uint8_t>& imageBytes, const std::string& imagePath,
                              const std::string& debugFolder, int x1, int y1, int x2, int y2, std::string& error);

    // The calibration the image carries (JSON in its EXIF comment) into the image section; false
    // with the message for the user.
    bool (*readImageCalibration)(const std::vector<std::uint8_t>& imageBytes, const char* imagePath,
                                 ZudiruvImageSection& section, std::string& error);
};

// The engine's table, loaded on the first call; nullptr with the reason (the file that did not
// load and why) in `error`.
const CameraEngine* LoadCameraEngine(std::string& error);

} // namespace kandrel::vision

// The engine's one exported entry point.
extern "C" const kandrel::vision::CameraEngine* KandrelCameraEngine();
