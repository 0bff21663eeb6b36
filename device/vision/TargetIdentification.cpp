// Identifying an inserted target by the QR code printed in a band of its camera image.
#include "vision/TargetIdentification.h"

#include "object/ErrorCatalogue.h"
#include "object/ErrorReport.h"
#include "object/ZudiruvOperations.h"
#include "vision/ImageFiles.h"
#include "vision/ImageLibraries.h"
#include "vision/VisionText.h"

#include <cstdio>
#include <cstring>
#include <string_view>

using namespace kandrel::vision;

namespace {

constexpr int kReaderDebugLevel = 1;

// First and last image row of the band where the code is printed; the whole image otherwise.
std::pair<int, int> Band(int positionCode, int height)
{
    // The bands overlap, and integer division cuts fractions. At a height of 1200, code 1 gives
    // rows 800 to 1200, code 2 600 to 1000, code 3 400 to 800, code 4 200 to 600 and code 5 0 to
    // 400.
    switch (positionCode) {
    case 0: return {0, height};
    case 1: return {2 * height / 3, height};
    case 2: return {height / 2, 5 * height / 6};
    case 3: return {height / 3, 2 * height / 3};
    case 4: return {height / 6, height / 2};
    case 5: return {0, height / 3};
    default: return {-1, -1};
    }
}

bool WriteWhole(const std::string& path, const std::string& text)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool wrote = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The close is evaluated first, so the file is closed after a short write too, and data that
    // fails to flush at the close counts as a failure.
    return std::fclose(file) == 0 && wrote;
}

} // namespace

namespace kandrel::vision {

// The first occurrence of `key` counts, wherever it stands, so the key should carry its "=": "PN="
// in "JN=job%PN=3" gives "3". Without a following "%" the value runs to the end. CopyField
// zero-fills the rest, so `out` must really have kQrValueCapacity bytes, even for a short value.
int ReadParamQrString(const char* text, char* out, const char* key)
{
    if (!text || !out || !key || !*key)
        return 0;
    const std::string_view all(text);
    const std::size_t at = all.find(key);
    if (at == std::string_view::npos)
        return 0;
    std::string_view value = all.substr(at + std::strlen(key));
    value = value.substr(0, value.find('%'));
    CopyField(out, kQrValueCapacity, value);
    return 1;
}

} // namespace kandrel::vision

int CZudiruvOperations::TargetIdentification(ZudiruvTarget* target, int positionCode)
{
    const CameraEngine* engine = target ? CameraEngineFor(*this, "target identification") : nullptr;
    if (!engine)
        return 0;
    ZudiruvImageSection& s = target->ImageSection;
    const std::string imagePath = JoinPath(ForwardSlashes(FieldText(s.inputFolder)), FieldText(s.imageFileName));
    std::vector<std::uint8_t> bytes;
    if (const int number = readFileBytes(imagePath.c_str(), bytes); number != 0) {
        kandrel::Report(Protocol, kandrel::err::UnableToOpenFile, {imagePath.c_str(), std::strerror(number)});
        return 0;
    }
    const std::string folder = ForwardSlashes(FieldText(s.identificationFolder));
    if (!EnsureFolder(*this, folder))
        return 0;
    const std::string resultFile = JoinPath(folder, "qr_code.txt");
    // Removed before reading, so that a run without a code does not leave an earlier target's text
    // in the folder.
    std::remove(resultFile.c_str());

    int width = 0;
    int height = 0;
    // When the size cannot be read, both rows become -1, and the call below then gets -1 for the
    // right and last bounds too.
    auto [first, last] = ImageSizeFromBytes(bytes, &width, &height) ? Band(positionCode, height) : std::pair{-1, -1};
    std::string error;
    const std::string text = engine->readQrCode(kReaderDebugLevel, bytes, imagePath, folder, 0, first, width > 0 ? width : -1,
                                        first == -1 ? -1 : last, error);
    if (!error.empty())
        DebugText(*this, error);
    if (text.empty()) {
        // A zero first byte is enough to make the field read as empty. The earlier returns leave
        // it as it was.
        target->Image_QR_Text[0] = 0;
        return 0;
    }
    // A failed write is only logged: the text still reaches the target's fields and the result
    // stays 1.
    if (!WriteWhole(resultFile, text))
        DebugText(*this, "Error: Cannot write " + resultFile + "\n");
    CopyField(target->Image_QR_Text, text);
    CopyField(target->QR_Code_Text, std::string_view(text).substr(0, ZUDIRUV_IMAGE_QR_LEN - 1));
    return 1;
}
