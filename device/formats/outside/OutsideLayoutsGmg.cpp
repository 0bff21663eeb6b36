// GMG: one CGATS file of XYZ and Lab values in column order.
#include "object/NameTables.h"

#include <string>
#include "object/ZudiruvOperations.h"
#include "formats/ExportText.h"
#include "formats/CgatsText.h"
#include "formats/PatchWalk.h"
#include "formats/SampleNames.h"

#include <cstring>
#include <ctime>

using namespace kandrel;

namespace {

template <size_t N>
int Width(const char (&text)[N])
{
    // The count stops at the array's end, so a field filled to its last byte without a NUL is
    // still printed within its bounds.
    return static_cast<int>(strnlen(text, N));
}

} // namespace

int CZudiruvOperations::SaveTarget_GmgColor(ZudiruvTarget* target, const char* path)
{
    if (!target || !path)
        return 0;
    ExportText file;
    file.Append("%.*s", Width(target->Originator_Line), target->Originator_Line);
    file.Line("%-20s\"%s\"", "CREATED", FormatCreated(std::time(nullptr)).c_str());
    file.EndLine();
    file.Line("%-20s\"%s\"", "INSTRUMENTATION", CgatsStringValue(FieldText(target->Instrument_Info)).c_str());
    file.Line("%-20s\"%s\"", "QUENVARI_INFO", CgatsStringValue(FieldText(target->Job_Text)).c_str());
    file.EndLine();
    file.Line("%-20s\"Illumination=%s\tObserverAngle=%sdegree\tWhiteBase=Abs\tFilter=No\"", "MEASUREMENT_SOURCE",
              TableName(s_pIlluminant, conditions.s_nIlluminant), TableName(s_pObserver, conditions.s_nObserver));
    // Must match the format line below: two sample cells, three XYZ and three Lab values.
    file.Line("%-20s%i", "NUMBER_OF_FIELDS", 8);
    file.Line("%-20s\"%s\"", "KEYWORD", "SampleID");
    file.Line("%-20s\"%s\"", "KEYWORD", "SAMPLE_NAME");
    file.Line("BEGIN_DATA_FORMAT");
    file.Line("SampleID\tSAMPLE_NAME\tXYZ_X\tXYZ_Y\tXYZ_Z\tLAB_L\tLAB_A\tLAB_B\t");
    file.Line("END_DATA_FORMAT");
    file.EndLine();
    // The rows come first: a patch without a reading is left out, and NUMBER_OF_SETS counts
    // the rest.
    ExportText rows;
    long long leftOut = 0;
    // Asked once before the walk, because the answer holds for the whole record and may take a
    // scan of every row.
    const bool marksReadings = MarksReadings(*target);
    WalkPatches(*target, {WalkOrder::Columns, false, target->Number_of_Patches},
                [&](const ZudiruvData& patch, int position, int line, int page) {
                    // Returning true moves on to the next patch. The skipped one has already
                    // counted towards the walk's limit, which is why it is subtracted from
                    // Number_of_Patches afterwards.
                    if (LeftOutOfExports(marksReadings, patch)) {
                        ++leftOut;
                        return true;
                    }
                    std::string cells;
                    // Supplies the first two cells with their closing tabs, so the numbers can
                    // follow directly.
                    FormatSampleNameColumnwise(target, position, line, page, cells);
                    rows.Raw(cells.c_str());
                    rows.Line("%0.3f\t%0.3f\t%0.3f\t%0.3f\t%0.3f\t%0.3f\t", patch.XYZ[0], patch.XYZ[1], patch.XYZ[2],
                              patch.Lab_L, patch.Lab_a, patch.Lab_b);
                    return true;
                });
    // With 100 patches of which 4 are left out this writes 96. The long long count makes the
    // difference a long long, as %lli requires.
    file.Line("%-20s%lli", "NUMBER_OF_SETS", target->Number_of_Patches - leftOut);
    // The rows run down one position through all its lines, so one run is Patches_Y long, not
    // Patches_X.
    file.Line("%-20s%i", "LGOROWLENGTH", target->Patches_Y);
    file.EndLine();
    file.Line("BEGIN_DATA");
    file.Raw(rows.Data());
    file.Line("END_DATA");
    file.EndLine();
    file.EndLine();
    return WriteExport(this, path, file);
}
