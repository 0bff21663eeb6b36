// The standard CGATS writers: spectra, L*a*b*, XYZ and densities in row order.
#include "object/ZudiruvOperations.h"
#include "formats/CgatsText.h"
#include "formats/CgatsWriter.h"

namespace kandrel {

namespace {

// A tab follows every value, the last one too, so groups of values can be appended to a row one
// after another.
void AppendValues(std::string& row, const double* values, int count, int decimals)
{
    for (int k = 0; k < count; ++k) {
        AppendFixed(row, values[k], decimals);
        row += '\t';
    }
}

} // namespace

// Shared by the row and column writers of the same kind.
void AppendSpectrum(std::string& row, const ZudiruvData& patch, int count)
{
    // No bound is checked here: count must not exceed the length of Spectrum and has to match the
    // number of spectral fields in the layout.
    AppendValues(row, patch.Spectrum, count, 6);
}

void AppendLab(std::string& row, const ZudiruvData& patch)
{
    // The three values are separate members of the patch, so they are gathered into an array for
    // AppendValues, in the order of the LAB_L, LAB_A and LAB_B fields.
    const double lab[3] = {patch.Lab_L, patch.Lab_a, patch.Lab_b};
    AppendValues(row, lab, 3, 3);
}

void AppendXyz(std::string& row, const ZudiruvData& patch)
{
    AppendValues(row, patch.XYZ, 3, 3);
}

// The two sample columns precede the value columns. The callback that fills the rows must give one
// value for each name in values, in the same order, since the layout carries only the names.
CgatsLayout RowLayout(const ZudiruvTarget& t, CgatsHeaderKind header, std::vector<std::string> values)
{
    CgatsLayout layout;
    layout.Header = header;
    layout.Fields = {"SAMPLE_ID", "SAMPLE_NAME"};
    layout.Fields.insert(layout.Fields.end(), values.begin(), values.end());
    layout.DateColumn = true;
    layout.RowLength = t.Patches_X;
    layout.RowPerPatch = true;
    return layout;
}

} // namespace kandrel

using namespace kandrel;

namespace {

int WriteRows(CZudiruvOperations& device, ZudiruvTarget* target, const char* path, int direction,
    CgatsHeaderKind header, std::vector<std::string> fields, const PatchValues& values)
{
    // This test has to come before RowLayout, which dereferences the target.
    if (!target)
        return WriteCgatsFile(device, target, path, {}, {});
    const CgatsLayout layout = RowLayout(*target, header, std::move(fields));
    // The callback holds references to the target, direction and values of this call, so it must
    // not be kept beyond it.
    return WriteCgatsFile(device, target, path, layout,
        [&](std::string& rows) { return AppendRowOrder(*target, direction, true, values, rows); });
}

} // namespace

int CZudiruvOperations::SaveTarget_Spectral(ZudiruvTarget* target, const char* path, int direction)
{
    std::vector<std::string> fields;
    // 380 to 780 in steps of 10 gives 41 names, which must equal ZUDIRUV_SPECTRUM_COUNT, the
    // number of values written below.
    AddNumberedFields(fields, "SPECTRAL_", 380, 780, 10);
    return WriteRows(*this, target, path, direction, CgatsHeaderKind::Plain, std::move(fields),
        [](std::string& row, const ZudiruvData& patch) { AppendSpectrum(row, patch, ZUDIRUV_SPECTRUM_COUNT); });
}

int CZudiruvOperations::SaveTarget_Lab(ZudiruvTarget* target, const char* path, int direction)
{
    return WriteRows(*this, target, path, direction, CgatsHeaderKind::Plain, {"LAB_L", "LAB_A", "LAB_B"}, AppendLab);
}

int CZudiruvOperations::SaveTarget_XYZ(ZudiruvTarget* target, const char* path, int direction)
{
    return WriteRows(*this, target, path, direction, CgatsHeaderKind::Plain, {"XYZ_X", "XYZ_Y", "XYZ_Z"}, AppendXyz);
}

int CZudiruvOperations::SaveTarget_Density(ZudiruvTarget* target, const char* path, int direction)
{
    // The captured pointer may be null, but it is dereferenced only when a row is written, and
    // WriteRows drops this callback for a null target.
    return WriteRows(*this, target, path, direction, CgatsHeaderKind::Density, {"D_RED", "D_GREEN", "D_BLUE", "D_VIS"},
        [target](std::string& row, const ZudiruvData& patch) { AppendDensityValues(row, *target, patch); });
}
