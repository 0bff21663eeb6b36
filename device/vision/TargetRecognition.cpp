// What the recognition driver and the recognizers share: the page's recognition entry and margins,
// the target copy they work on, and the mapping between image pixels and table units.
#include "vision/TargetRecognition.h"

#include "util/Utf8Files.h"
#include "vision/CaptureReply.h"
#include "vision/VisionText.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>

namespace kandrel::vision {

namespace {

constexpr std::size_t kOptionsLength = 299;
constexpr std::size_t kCentresLine = 2048;

// The first value after `letter` in the entry when a digit follows it, else 0.
int Margin(const std::string& entry, char letter)
{
    // The search starts at index 1 to pass over the leading "P". In "P2L1T0R0B1F0" the letter L
    // gives 1 and T gives 0.
    const std::size_t at = entry.find(letter, 1);
    if (at == std::string::npos || at + 1 >= entry.size() || !std::isdigit(static_cast<unsigned char>(entry[at + 1])))
        return 0;
    int value = 0;
    // The cap is applied after each digit, so a long run of digits stays at 1000000 and the
    // multiplication by ten cannot overflow an int.
    for (std::size_t i = at + 1; i < entry.size() && std::isdigit(static_cast<unsigned char>(entry[i])); ++i)
        value = std::min(value * 10 + (entry[i] - '0'), 1000000);
    return value;
}

} // namespace

std::string PageRecognitionEntry(const ZudiruvTarget& t)
{
    // The length is bounded because the field may have no terminator; text past kOptionsLength
    // characters is ignored.
    const std::string options(t.Ignore_TargetLines, strnlen(t.Ignore_TargetLines, kOptionsLength));
    const std::string page = "P" + std::to_string(t.Current_Page);
    std::istringstream entries(options);
    for (std::string entry; std::getline(entries, entry, ',');) {
        // The character after the page number is checked so that page 1 does not take the entry
        // "P12L3". A bare "P1" matches too. The comparison is made at the entry's start, so a
        // blank after a comma prevents a match.
        if (entry.compare(0, page.size(), page) == 0
            && (entry.size() == page.size() || !std::isdigit(static_cast<unsigned char>(entry[page.size()]))))
            return entry;
    }
    return {};
}

int readPageRecognitionMargins(const ZudiruvTarget& t, int* left, int* top, int* right, int* bottom)
{
    // A page without an entry gives an empty string, which sets all four margins to 0 and returns
    // 0.
    const std::string entry = PageRecognitionEntry(t);
    *left = Margin(entry, 'L');
    *top = Margin(entry, 'T');
    *right = Margin(entry, 'R');
    *bottom = Margin(entry, 'B');
    return *left || *top || *right || *bottom;
}

void MakeRecognitionCopy(const ZudiruvTarget& t, ZudiruvTarget& copy)
{
    // The byte copy overwrites the pointers `copy` held before, so it must own nothing on entry.
    // It also brings over the original's pointers, which are cleared next.
    std::memcpy(&copy, &t, sizeof copy);
    // The copy shares no allocation with the original.
    copy.Row_Table = nullptr;
    copy.Heap = nullptr;
    copy.Patch_Positions = nullptr;
    copy.Positions_Valid = 0;
    // A target of 10 by 20 patches becomes one of 20 by 10. The recognition entry and the image
    // section keep their table orientation, which is why the driver reorders the margins itself.
    std::swap(copy.Patches_X, copy.Patches_Y);
    std::swap(copy.Target_Size_X, copy.Target_Size_Y);
    std::swap(copy.Patch_Size_X_mm, copy.Patch_Size_Y_mm);
    std::swap(copy.Separator_Size_X_mm, copy.Separator_Size_Y_mm);
}

bool HasPixelGeometry(const ZudiruvTarget& t)
{
    const double resolution = t.ImageSection.resolution;
    // The comparisons with 0 also reject NaN. One test of the sum covers all four sizes, since an
    // infinity or NaN in one of them makes the sum non-finite. Separators of zero width are
    // accepted.
    return std::isfinite(resolution) && resolution > 0 && t.Patches_X > 0 && t.Patches_Y > 0
        && t.Patch_Size_X_mm > 0 && t.Patch_Size_Y_mm > 0
        && std::isfinite(t.Patch_Size_X_mm + t.Patch_Size_Y_mm + t.Separator_Size_X_mm + t.Separator_Size_Y_mm);
}

void ImageToTable(const float point[2], const double a[6], float out[2])
{
    // Both coordinates are taken before `out` is written, so `out` may be the same array as
    // `point`. With a = {2, 0, 10, 0, 2, 20} the pixel (3, 4) becomes (16, 28).
    const double x = point[0];
    const double y = point[1];
    out[0] = static_cast<float>(a[0] * x + a[1] * y + a[2]);
    out[1] = static_cast<float>(a[3] * x + a[4] * y + a[5]);
}

bool TableToImage(const float point[2], const double a[6], float out[2])
{
    float f[6];
    for (int i = 0; i < 6; ++i)
        f[i] = static_cast<float>(a[i]);
    // Inverts the 2 by 2 part after taking off the offsets. For a = {2, 0, 10, 0, 2, 20} the
    // determinant is 4, and (16, 28) leads back to (3, 4). The test is made on float values; on
    // failure `out` stays untouched.
    const float d = f[0] * f[4] - f[1] * f[3];
    if (d == 0.0f || !std::isfinite(d))
        return false;
    const double dx = static_cast<double>(point[0]) - f[2];
    const double dy = static_cast<double>(point[1]) - f[5];
    out[0] = static_cast<float>((f[4] / d) * dx - (f[1] / d) * dy);
    out[1] = static_cast<float>((f[0] / d) * dy - (f[3] / d) * dx);
    return true;
}

// `positions` must have room for `expected` entries. A false result can leave the first ones
// already overwritten, so the caller marks them valid only after true.
bool ReadPatchCentres(const std::string& path, const double a[6], ZudiruvPatchPosition* positions, int expected)
{
    std::FILE* file = OpenFileUtf8(path.c_str(), "rb");
    if (!file)
        return false;
    char line[kCentresLine];
    int read = 0;
    bool ok = std::fgets(line, sizeof line, file) != nullptr; // the header, whatever it holds
    while (ok && read < expected && std::fgets(line, sizeof line, file)) {
        std::string_view text(line);
        if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
            continue;
        // The number only has to be readable; the order of the lines decides which position is
        // filled.
        const auto number = ReadInteger(NextToken(text, ','));
        const auto x = ReadReal(NextToken(text, ','));
        const auto y = ReadReal(NextToken(text, ','));
        if (!number || !x || !y) {
            ok = false;
            break;
        }
        const double tx = static_cast<float>(a[0] * *x + a[1] * *y + a[2]);
        const double ty = static_cast<float>(a[3] * *x + a[4] * *y + a[5]);
        // The limit keeps the casts below within the 32-bit range, which ends at 2147483647.
        if (!std::isfinite(tx) || !std::isfinite(ty) || std::abs(tx) > 2e9 || std::abs(ty) > 2e9) {
            ok = false;
            break;
        }
        // Adding a half before the cut rounds a positive value to the nearest unit: 12.6 is stored
        // as 13.
        positions[read].x = static_cast<std::int32_t>(tx + 0.5);
        positions[read].y = static_cast<std::int32_t>(ty + 0.5);
        ++read;
    }
    std::fclose(file);
    return ok && read == expected;
}

} // namespace kandrel::vision
