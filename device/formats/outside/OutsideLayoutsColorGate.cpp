// ColorGATE: the CMYK quick linearisation target, 4 inks of 21 tones, with spectra.
#include "object/ZudiruvOperations.h"
#include "formats/CgatsText.h"
#include "formats/ExportText.h"
#include "formats/PatchWalk.h"

#include <cstring>

using namespace kandrel;

// Writes a CGATS-style table whose ink values are not read from the target or a reference but
// worked out from each patch's place in the chart. The header's counts are fixed text, so the
// columns and the ink steps below must agree with them. The text is gathered in memory and written
// at the end.
int CZudiruvOperations::SaveTarget_ColorGate(ZudiruvTarget* target, const char* path)
{
    if (!target || !path)
        return 0;
    ExportText file;
    file.Line("CMYK-Quick Target");
    const auto keyword = [&file](const char* name, const char* value) { file.Line("%s\t\"%s\"", name, value); };
    keyword("ORIGINATOR", "ColorGATE");
    keyword("DESCRIPTOR", "CMYK-Quick Target");
    keyword("KEYWORD", "INFO");
    keyword("INFO", "Linearization target with a resolution of 5%, used for a quick creation of linearization files.");
    file.Line("INSTRUMENTATION\t\"Quenvari %s\"", CgatsStringValue(FieldText(identity.s_pModel)).c_str());
    keyword("KEYWORD", "ILLUMINATION_NAME");
    keyword("ILLUMINATION_NAME", "D50");
    keyword("KEYWORD", "OBSERVER_ANGLE");
    keyword("OBSERVER_ANGLE", "2");
    // Six name and ink columns plus 36 spectral bands.
    keyword("NUMBER_OF_FIELDS", "42");
    keyword("NUMBER_OF_SETS", "84");
    file.Line("BEGIN_DATA_FORMAT");
    file.Raw("SAMPLE_ID\tSAMPLE_NAME\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K");
    // 380 to 730 in steps of 10 gives 36 names, matching the 36 values written per patch.
    for (int nm = 380; nm <= 730; nm += 10)
        file.Append("\tSPECTRAL_NM_%d", nm);
    file.EndLine();
    file.Line("END_DATA_FORMAT");
    file.Line("BEGIN_DATA");

    static const char* const inks[] = {"Cyan", "Magenta", "Yellow", "Black"};
    WalkPatches(*target, {WalkOrder::Rows, true, -1}, [&](const ZudiruvData& patch, int position, int line, int) {
        // Zero-based place, counted row by row; 25 gives sample 26, tone (25 % 21) * 5 = 20 and
        // ink 1, so "Magenta_20" with inks 0, 20, 0, 0.
        const int n = line * target->Patches_X + position;
        const int tone = (n % 21) * 5;
        // Each ink takes 21 places, tones 0 to 100.
        const int ink = n <= 20 ? 0 : n <= 41 ? 1 : n <= 62 ? 2 : 3;
        int cmyk[4] = {0, 0, 0, 0};
        cmyk[ink] = tone;
        file.Append("%i\t%s_%i\t%i\t%i\t%i\t%i", n + 1, inks[ink], tone, cmyk[0], cmyk[1], cmyk[2], cmyk[3]);
        for (int k = 0; k < 36; ++k)
            file.Append("\t%0.5f", patch.Spectrum[k]);
        file.EndLine();
        return true;
    });
    file.Line("END_DATA");
    // This layout reports nothing when its file cannot be created.
    return WriteWholeFile(path, file.Data()) == 0 ? 1 : 0;
}
