// Onyx and Ergosoft PosterPrint: a density list, a spectral table and a Lab list.
#include "object/ZudiruvOperations.h"
#include "formats/ExportText.h"
#include "formats/OutsideLayouts.h"
#include "formats/PatchWalk.h"

#include <cstring>

using namespace kandrel;

namespace {

// What separates the two list formats, so that WriteLists can serve both with one body.
struct ListStyle {
    bool onyx;               // QR-code and dashed lines; spectral and Lab files hold every page
    WalkOrder order;         // within a line
    double spectrumHigh;     // spectral values above this are written as this
};

void QrLine(ExportText& file, const ZudiruvTarget& target, const ListStyle& style)
{
    if (style.onyx && target.QR_Code_Text[0])
        file.Line(";QR_CODE=%.*s", static_cast<int>(strnlen(target.QR_Code_Text, sizeof target.QR_Code_Text)),
                  target.QR_Code_Text);
}

int WriteLists(CZudiruvOperations* device, ZudiruvTarget* target, const char* path, const ListStyle& style)
{
    if (!target || !path)
        return 0;
    const std::string mainPath = path;
    PatchWalk firstPage{style.order, true, -1};
    // Holds every page only for Onyx; in the other style this walk also ends after page 1. The
    // density list uses firstPage in both styles.
    PatchWalk everyPage{style.order, !style.onyx, -1};
    // A file that fails sets this to 0, but the remaining ones are still attempted. It stays 1
    // when the target asks for none of the three.
    int result = 1;

    if (target->Save_Density == 1) {
        ExportText file;
        QrLine(file, *target, style);
        file.Line(";  K       C       M       Y  ");
        if (style.onyx)
            file.Line(";------  ------  ------  ------");
        WalkPatches(*target, firstPage, [&](const ZudiruvData& patch, int, int, int) {
            const Densities d = PatchDensities(patch, target->Density);
            // The columns follow the K C M Y heading, so the visual density comes first, then red
            // for C, green for M and blue for Y.
            file.Line(" %0.4f  %0.4f  %0.4f  %0.4f", DensityFloor(d.visual), DensityFloor(d.red),
                      DensityFloor(d.green), DensityFloor(d.blue));
            return true;
        });
        if (!WriteExport(device, mainPath, file))
            result = 0;
    }

    if (target->Save_Spectral == 1) {
        ExportText file;
        QrLine(file, *target, style);
        file.Raw(";");
        // From 380 to 730 in steps of 10 makes 36 headings, which must match the 36 values written
        // for each patch below.
        for (int nm = 380; nm <= 730; nm += 10)
            file.Append("nm%3i   \t", nm);
        file.EndLine();
        if (style.onyx) {
            file.Raw(";");
            for (int k = 0; k < 36; ++k)
                file.Raw("--------\t");
            file.EndLine();
        }
        WalkPatches(*target, everyPage, [&](const ZudiruvData& patch, int, int, int) {
            for (int k = 0; k < 36; ++k)
                file.Append("%0.6f\t", Clamp(patch.Spectrum[k], 0.0, style.spectrumHigh));
            file.EndLine();
            return true;
        });
        // The companion names keep the spectral and Lab lists from overwriting the density list,
        // which takes the main path itself.
        if (!WriteExport(device, SpecCompanion(mainPath), file))
            result = 0;
    }

    if (target->Save_Lab == 1) {
        ExportText file;
        QrLine(file, *target, style);
        file.Line(";  L       a       b     ");
        if (style.onyx)
            file.Line(";------  ------  ------  ");
        WalkPatches(*target, everyPage, [&](const ZudiruvData& patch, int, int, int) {
            file.Line(" %0.4f  %0.4f  %0.4f", patch.Lab_L, patch.Lab_a, patch.Lab_b);
            return true;
        });
        if (!WriteExport(device, LabCompanion(mainPath), file))
            return 0;
    }
    return result;
}

} // namespace

int CZudiruvOperations::SaveTarget_Onyx(ZudiruvTarget* target, const char* path)
{
    // The bound 1e300 leaves spectral values practically uncapped.
    return WriteLists(this, target, path, {true, WalkOrder::Rows, 1e300});
}

int CZudiruvOperations::SaveTarget_Ergosoft(ZudiruvTarget* target, const char* path)
{
    return WriteLists(this, target, path, {false, WalkOrder::RowsRightToLeft, 1.0});
}
