// Taking an image file that carries its own calibration (JSON in its EXIF comment) as the
// target's camera image.
#include "object/ErrorCatalogue.h"
#include "object/ErrorReport.h"
#include "object/ZudiruvOperations.h"
#include "util/FileOperations.h"
#include "vision/ImageFiles.h"
#include "vision/ImageLibraries.h"
#include "vision/VisionText.h"

#include <cstring>

using namespace kandrel::vision;

namespace {

constexpr const char* kImageName = "image.jpg";

// Copies the file into the input folder unless it is that file already; false with the reason.
bool PlaceImage(const char* imagePath, const ZudiruvImageSection& s, std::string& error)
{
    const std::string folder = ForwardSlashes(FieldText(s.inputFolder));
    const std::string destination = JoinPath(folder, kImageName);
    char source[kandrel::kFullPathBufferSize];
    char target[kandrel::kFullPathBufferSize];
    if (!kandrel::GetFullPathUtf8(imagePath, source, error) || !kandrel::GetFullPathUtf8(destination.c_str(), target, error))
        return false;
    if (std::strcmp(source, target) == 0)
        return true;
    return kandrel::CreateDirectoryRecursive(folder, error) == 1 && kandrel::CopyFileUtf8(source, target, error);
}

} // namespace

int CZudiruvOperations::LoadImage(const char* imagePath, ZudiruvTarget* target)
{
    if (!target || !imagePath)
        return 0;
    const CameraEngine* engine = CameraEngineFor(*this, "image loading");
    if (!engine)
        return 0;
    std::vector<std::uint8_t> bytes;
    if (const int number = readFileBytes(imagePath, bytes); number != 0) {
        kandrel::Report(Protocol, kandrel::err::UnableToOpenFile, {imagePath, std::strerror(number)});
        return 0;
    }
    ZudiruvImageSection& s = target->ImageSection;
    ResetImage(&s);
    CopyField(s.imageFileName, kImageName);

    std::string error;
    if (!PlaceImage(imagePath, s, error) || !engine->readImageCalibration(bytes, imagePath, s, error)) {
        ResetImage(&s);
        DebugText(*this, error + "\n");
        return 0;
    }
    // The file carries the unit's calibration code but no marker status: calibrated counts as found.
    return s.calibrationCode >= 1 ? 1 : 4;
}
