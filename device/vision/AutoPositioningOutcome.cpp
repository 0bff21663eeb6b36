// Outcome texts of auto-positioning and the instrument's own preview image.
#include "vision/AutoPositioningOutcome.h"

#include "object/ZudiruvOperations.h"
#include "vision/InstrumentFile.h"
#include "vision/VisionText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

using namespace kandrel::vision;

namespace {

// Firmware from which a unit with a sensing unit says which of its units positioned the target.
constexpr int kSensingUnitFirmware = 629;

// Fetching writes to this path and deleting removes it, so both must take it from here.
std::string PreviewPath(const CZudiruvOperations& device)
{
    return JoinPath(FieldText(device.paths.s_pZudiruvPath), "imagePreview.jpg");
}

} // namespace

namespace kandrel::vision {

// A code without a case is stored with an empty text: AutoPositioning_UseImage passes -1 before
// its search, which wipes the outcome of an earlier run until the real code follows.
void autoPositioningResultText(ZudiruvTarget& target, int code, int firmwareVersion)
{
    const char* text = "";
    switch (code) {
    case 0: text = "Autopositioning failed"; break;
    case 1: text = "Autopositioning with sensing unit successful"; break;
    case 2: text = "Autopositioning with sensing unit failed, spectral unit autopositioning successful"; break;
    // Code 3 names the spectral unit only from firmware 629 on; 628 still gives the plain
    // "Autopositioning successful".
    case 3:
        text = firmwareVersion < kSensingUnitFirmware ? "Autopositioning successful"
                                                      : "Spectral unit autopositioning successful";
        break;
    case 4: text = "Autopositioning with spectral unit failed, sensing unit autopositioning successful"; break;
    case 5: text = "Autopositioning lines detected on image"; break;
    case 6: text = "Target corners detected on image"; break;
    default: break;
    }
    target.Autopos_Result_Code = code;
    CopyField(target.Autopos_Result_Text, text);
}

} // namespace kandrel::vision

int CZudiruvOperations::FetchAPPreviewImage(const char* reply)
{
    if (!reply)
        return 0;
    // The scan stops at the size of the receive buffer, so a reply that fills that buffer without
    // a terminating zero is still read within it.
    const std::string_view text(reply, strnlen(reply, sizeof linkSettings.s_RxBuffer));
    const std::size_t tag = text.find("PVI=");
    if (tag == std::string_view::npos)
        return 0;
    const std::size_t comma = text.find(',', tag);
    if (comma == std::string_view::npos)
        return 0;
    // The file name lies between the first comma after the tag and the next blank: "PVI=1,a.jpg 0"
    // gives "a.jpg". A reply that ends right after the name, without a blank, fetches nothing.
    const std::size_t blank = text.find(' ', comma + 1);
    if (blank == std::string_view::npos)
        return 0;
    const std::string deviceFile(text.substr(comma + 1, blank - comma - 1));
    return FetchInstrumentFile(*this, deviceFile.c_str(), PreviewPath(*this).c_str());
}

void CZudiruvOperations::DeleteAPPreviewImage()
{
    const std::string path = PreviewPath(*this);
    // A preview that was not there is no failure; other errors are only logged, and the caller
    // goes on.
    if (std::remove(path.c_str()) == 0 || errno == ENOENT)
        return;
    char text[100];
    std::snprintf(text, sizeof text, "Deleting '%s' failed: %s", path.c_str(), std::strerror(errno));
    DebugText(*this, text);
}
