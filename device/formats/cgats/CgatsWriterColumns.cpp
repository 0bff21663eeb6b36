// The column-ordered CGATS variants for software that reads charts column by column: variant 1
// goes through the columns left to right, variant 2 right to left.
#include "object/ZudiruvOperations.h"
#include "formats/CgatsWriter.h"

using namespace kandrel;

namespace {

// The variants write the spectrum from 380 to 730 nm.
constexpr int kVariantBands = 36;

// Common path of the column writers: fills the layout and passes AppendColumnOrder on as the row
// function. The fields must name the two sample columns first and then one column for each value
// the callback appends.
int WriteColumns(CZudiruvOperations& device, ZudiruvTarget* target, const char* path, bool rightToLeft,
    CgatsHeaderKind header, std::vector<std::string> fields, const PatchValues& values)
{
    // A null target goes on with an empty layout, so that WriteCgatsFile reports it like any other
    // bad target. It returns before calling the empty row function, and the code below may then
    // read Patches_Y.
    if (!target)
        return WriteCgatsFile(device, target, path, {}, {});
    CgatsLayout layout;
    layout.Header = header;
    layout.Fields = std::move(fields);
    // Rows follow each other down a column, so the row length is the number of lines: 12 for a
    // chart of 10 columns and 12 lines.
    layout.RowLength = target->Patches_Y;
    layout.RowPerPatch = true;
    // Capturing by reference works because WriteCgatsFile calls the function before it returns.
    return WriteCgatsFile(device, target, path, layout,
        [&](std::string& rows) { return AppendColumnOrder(*target, rightToLeft, values, rows); });
}

int WriteSpectral(CZudiruvOperations& device, ZudiruvTarget* target, const char* path, bool rightToLeft)
{
    // The first column is spelled SampleID here and in WriteDensity, but SAMPLE_ID in the Lab and
    // XYZ files.
    std::vector<std::string> fields = {"SampleID", "SAMPLE_NAME"};
    // This gives (730 - 380) / 10 + 1 = 36 names, which has to stay equal to kVariantBands.
    AddNumberedFields(fields, "nm", 380, 730, 10);
    return WriteColumns(device, target, path, rightToLeft, CgatsHeaderKind::Plain, std::move(fields),
        [](std::string& row, const ZudiruvData& patch) { AppendSpectrum(row, patch, kVariantBands); });
}

int WriteLab(CZudiruvOperations& device, ZudiruvTarget* target, const char* path, bool rightToLeft)
{
    return WriteColumns(device, target, path, rightToLeft, CgatsHeaderKind::Plain,
        {"SAMPLE_ID", "SAMPLE_NAME", "LAB_L", "LAB_A", "LAB_B"}, AppendLab);
}

int WriteXyz(CZudiruvOperations& device, ZudiruvTarget* target, const char* path, bool rightToLeft)
{
    return WriteColumns(device, target, path, rightToLeft, CgatsHeaderKind::Plain,
        {"SAMPLE_ID", "SAMPLE_NAME", "XYZ_X", "XYZ_Y", "XYZ_Z"}, AppendXyz);
}

int WriteDensity(CZudiruvOperations& device, ZudiruvTarget* target, const char* path, bool rightToLeft)
{
    // The Density kind makes the header name the density standard. The callback may use the target
    // without a check, since a null one never gets as far as the rows.
    return WriteColumns(device, target, path, rightToLeft, CgatsHeaderKind::Density,
        {"SampleID", "SAMPLE_NAME", "D_RED", "D_GREEN", "D_BLUE", "D_VIS"},
        [target](std::string& row, const ZudiruvData& patch) { AppendDensityValues(row, *target, patch); });
}

} // namespace

int CZudiruvOperations::SaveTarget_Spectral1(ZudiruvTarget* target, const char* path)
{
    return WriteSpectral(*this, target, path, false);
}

int CZudiruvOperations::SaveTarget_Lab1(ZudiruvTarget* target, const char* path)
{
    return WriteLab(*this, target, path, false);
}

int CZudiruvOperations::SaveTarget_XYZ1(ZudiruvTarget* target, const char* path)
{
    return WriteXyz(*this, target, path, false);
}

int CZudiruvOperations::SaveTarget_Density1(ZudiruvTarget* target, const char* path)
{
    return WriteDensity(*this, target, path, false);
}

// Only the walk differs from variant 1: with 10 columns, position 9 is written first, and each
// patch is still named by its own position.
int CZudiruvOperations::SaveTarget_Spectral2(ZudiruvTarget* target, const char* path)
{
    return WriteSpectral(*this, target, path, true);
}

int CZudiruvOperations::SaveTarget_Lab2(ZudiruvTarget* target, const char* path)
{
    return WriteLab(*this, target, path, true);
}

int CZudiruvOperations::SaveTarget_XYZ2(ZudiruvTarget* target, const char* path)
{
    return WriteXyz(*this, target, path, true);
}

int CZudiruvOperations::SaveTarget_Density2(ZudiruvTarget* target, const char* path)
{
    return WriteDensity(*this, target, path, true);
}
