// The camera engine's table: each entry the work the device layer hands to OpenCV, ZBar, libexif
// or JsonCpp.
#include "vision/engine/CameraEngine.h"

#include "vision/ImageFiles.h"
#include "vision/ImageMetadata.h"
#include "vision/TargetRecognition.h"
#include "vision/aplines/ApLinesRecognizer.h"
#include "vision/patchgrid/PatchGridRecognizer.h"
#include "vision/qr/QrReader.h"
#include "vision/rigid/RigidTargetRecognizer.h"

#include <json/json.h>
#include <opencv2/core.hpp>

namespace kandrel::vision {

namespace {

// Tries a real decode and drops the picture and the reason; only the yes or no is passed on.
bool ImageFileDecodes(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    cv::Mat image;
    std::string error;
    return readFileBytes(path.c_str(), bytes) == 0 && DecodeImage(bytes, DecodeColour::GreyEighth, image, error);
}

// Builds a recognizer for this one call, so no state carries over to the next; the debug flag has
// to be set before the run starts.
bool RecognizePatchGrid(const ZudiruvTarget& copy, const std::vector<std::uint8_t>& imageBytes,
                        const std::string& libraryPath, std::array<int, 4> margins, bool debugImages,
                        const std::string& outputFolder)
{
    PatchGridRecognizer grid(copy, imageBytes, libraryPath, margins);
    grid.debugImages = debugImages;
    return grid.recognize(outputFolder);
}

// Tries the lines first and turns to the rigid recognizer only when they were not tried or did not
// return 1. Messages are appended even from a run that succeeded, so a non-empty list does not
// mean failure; `source` decides.
CornerSource FindCorners(const ZudiruvTarget& copy, const std::vector<std::uint8_t>& bytes,
                         const std::string& outputFolder, bool debugImages, bool tryLines, std::array<int, 4> margins,
                         PixelCorners& found, std::vector<std::string>& messages)
{
    TargetCorners corners;
    // Corners that no recognizer sets reach the caller as -1, -1.
    corners.fill(cv::Point(-1, -1));
    CornerSource source = CornerSource::None;
    if (tryLines) {
        ApLinesRecognizer lines;
        std::array<cv::Point, 5> points;
        std::string error;
        if (recognizeApLines(lines, copy, bytes.data(), bytes.size(), points, corners, outputFolder, error,
                             debugImages)
            == 1)
            source = CornerSource::Lines;
        if (!error.empty())
            messages.push_back(error);
    }
    if (source == CornerSource::None) {
        RigidTargetRecognizer rigid;
        PointList centres;
        std::string error;
        if (rigid.recognize(copy, bytes.data(), bytes.size(), centres, corners, outputFolder, error, debugImages,
                            margins)
            == 1)
            source = CornerSource::PatchGrid;
        if (!error.empty())
            messages.push_back(error);
    }
    for (std::size_t i = 0; i < corners.size(); ++i)
        found[i] = {corners[i].x, corners[i].y};
    return source;
}

// Runs three stages, each with its own message: EXIF present, comment parses as JSON, fields
// complete. `imagePath` is used only in the messages but must not be null.
bool ReadImageCalibration(const std::vector<std::uint8_t>& bytes, const char* imagePath, ZudiruvImageSection& section,
                          std::string& error)
{
    std::string comment;
    Json::Value metadata;
    // An image with EXIF data but no usable comment passes this test with empty text, and is then
    // reported by the next stage as not JSON.
    if (!readImageExifComment(bytes, comment)) {
        error = std::string("Error: The image <") + imagePath + "> holds no EXIF data.";
        return false;
    }
    if (!parseJsonText(comment, metadata, error)) {
        error = std::string("Error: The calibration data of the image <") + imagePath + "> are not JSON: " + error;
        return false;
    }
    if (!ApplyImageMetadata(metadata, section, error)) {
        error = std::string("Error: The calibration data of the image <") + imagePath + "> are incomplete: " + error;
        return false;
    }
    return true;
}

// The entries are positional and must follow the member order of CameraEngine. The size comes
// first, so that a loader can compare it before it uses any function pointer.
constexpr CameraEngine kEngine = {
    sizeof(CameraEngine), ImageFileDecodes, RecognizePatchGrid, RunRigidRecognizer, FindCorners, readQrCode,
    ReadImageCalibration,
};

} // namespace

} // namespace kandrel::vision

// The table is a constant with static lifetime: callers must not free it, and the pointer holds
// for as long as the engine stays loaded.
extern "C" __attribute__((visibility("default"))) const kandrel::vision::CameraEngine* KandrelCameraEngine()
{
    return &kandrel::vision::kEngine;
}
