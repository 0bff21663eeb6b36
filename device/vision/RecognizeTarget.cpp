// The recognition driver: the camera image handed to the patch-grid recognizer (and the rigid
// one when that gives up), the patch centres read back and mapped into table positions.
#include "vision/TargetRecognition.h"

#include "object/ErrorCatalogue.h"
#include "object/ErrorReport.h"
#include "object/ZudiruvOperations.h"
#include "formats/TargetRecord.h"
#include "vision/ImageFiles.h"
#include "vision/RecognitionFiles.h"
#include "vision/VisionText.h"
#include "vision/ImageLibraries.h"

#include <cstring>
#include <memory>

namespace kandrel::vision {

// The engine is checked before the image is read, and the folders are made last. A null result can
// therefore leave `bytes` or `outputFolder` filled, so callers go by the result alone.
const CameraEngine* PrepareRecognition(CZudiruvOperations& device, const ZudiruvTarget& t, const char* feature,
                                       std::vector<std::uint8_t>& bytes, std::string& outputFolder)
{
    const CameraEngine* engine = CameraEngineFor(device, feature);
    if (!engine)
        return nullptr;
    const ZudiruvImageSection& s = t.ImageSection;
    const std::string imagePath = JoinPath(ForwardSlashes(FieldText(s.inputFolder)), FieldText(s.imageFileName));
    if (const int number = readFileBytes(imagePath.c_str(), bytes); number != 0) {
        kandrel::Report(device.Protocol, kandrel::err::UnableToOpenFile, {imagePath.c_str(), std::strerror(number)});
        return nullptr;
    }
    const std::string jobFolder = ForwardSlashes(RecognitionJobFolder(t, device.WorkingPath()));
    outputFolder = jobFolder + "/Output/image";
    return EnsureFolder(device, jobFolder + "/Input") && EnsureFolder(device, outputFolder) ? engine : nullptr;
}

} // namespace kandrel::vision

using namespace kandrel::vision;

int CZudiruvOperations::RecognizeTarget(ZudiruvTarget* target)
{
    std::vector<std::uint8_t> bytes;
    std::string outputFolder;
    const CameraEngine* engine = target ? PrepareRecognition(*this, *target, "target recognition", bytes, outputFolder)
                                        : nullptr;
    if (!engine)
        return 0;
    ZudiruvTarget& t = *target;
    const ZudiruvImageSection& s = t.ImageSection;
    const std::string centresPath = JoinPath(outputFolder, "patch_centers.txt");
    // ReadPatchCentres judges the run by this file, so one left from an earlier run must go first,
    // or it would pass as the new result.
    std::remove(centresPath.c_str());
    DeleteAPPreviewImage();
    if (run.s_bCancel == 1)
        return 0;

    // Cleared before the recognizers start, so each failure below leaves the positions marked
    // invalid; a cancel above keeps the earlier mark.
    t.Positions_Valid = 0;
    auto copy = std::make_unique<ZudiruvTarget>();
    MakeRecognitionCopy(t, *copy);
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    // With the entry "P2L1T0R0B1F0" left and bottom are 1, top and right 0, and the array handed
    // on becomes {0, 0, 1, 1}.
    readPageRecognitionMargins(t, &left, &top, &right, &bottom);
    // The recognizers read the margins as the image's left, top, right and bottom.
    const std::array<int, 4> margins = {top, right, bottom, left};
    const bool debugImages = linkSettings.s_bLogCommands != 0;

    bool recognised = false;
    if (HasPixelGeometry(*copy)) {
        recognised = engine->recognizePatchGrid(*copy, bytes, FieldText(paths.s_pZudiruvPath), margins, debugImages, outputFolder);
    } else {
        DebugText(*this, std::string(kNoPixelGeometry) + "\n");
    }
    // "F0" in the page's entry turns the rigid attempt off; a page without an entry allows it. Its
    // result only decides whether an error text is shown, since the centres file settles success
    // further down.
    if (!recognised && PageRecognitionEntry(t).find("F0") == std::string::npos) {
        std::string error;
        if (!engine->recognizeRigid(*copy, bytes, outputFolder, debugImages, margins, error) && !error.empty())
            DebugText(*this, error + "\n");
    }
    // This has to precede the reading, because ReadPatchCentres stores into Patch_Positions
    // without checking the pointer.
    if (!kandrel::EnsureRecognisedPositions(t)) {
        DebugText(*this, "Error: The target has no room for patch positions.\n");
        return 0;
    }
    // The count is taken from the original target, but the exchange of X and Y in the copy leaves
    // the product the same.
    if (!ReadPatchCentres(centresPath, s.affineTrans, t.Patch_Positions, t.Patches_X * t.Patches_Y))
        return 0;
    t.Positions_Valid = 1;
    return 1;
}
