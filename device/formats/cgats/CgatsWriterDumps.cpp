// Raw-data dumps for service: sensor counts, dark counts and white data of every patch.
#include "object/ZudiruvOperations.h"
#include "formats/CgatsText.h"
#include "formats/CgatsWriter.h"

#include <cstdint>

using namespace kandrel;

namespace {

// T may be a floating type: the cast to int32 then drops the fraction, so 12.9 is written as 12. A
// tab follows every count, the last one included.
template <typename T>
void AppendCounts(std::string& row, const T* counts, int count)
{
    for (int k = 0; k < count; ++k) {
        row += std::to_string(static_cast<std::int32_t>(counts[k]));
        row += '\t';
    }
}

// One field is named for each number from first to last, but the callback in values alone decides
// how many numbers go into a row. Nothing here compares the two, so a caller has to keep the range
// and its callback in step.
int WriteDump(CZudiruvOperations& device, ZudiruvTarget* target, const char* path, const char* prefix, int first,
    int last, const PatchValues& values)
{
    // RowLayout needs *target, so a null target goes straight to WriteCgatsFile with an empty
    // layout and an empty callback, and that call's result is returned.
    if (!target)
        return WriteCgatsFile(device, target, path, {}, {});
    std::vector<std::string> fields;
    AddNumberedFields(fields, prefix, first, last, 1);
    const CgatsLayout layout = RowLayout(*target, CgatsHeaderKind::Dump, std::move(fields));
    return WriteCgatsFile(device, target, path, layout,
        [&](std::string& rows) { return AppendRowOrder(*target, 1, true, values, rows); });
}

} // namespace

int CZudiruvOperations::SaveTarget_ADC(ZudiruvTarget* target, const char* path)
{
    return WriteDump(*this, target, path, "ADC_", 0, ZUDIRUV_PIXELS - 1,
        [](std::string& row, const ZudiruvData& patch) { AppendCounts(row, patch.Raw_Counts, ZUDIRUV_PIXELS); });
}

int CZudiruvOperations::SaveTarget_Dark(ZudiruvTarget* target, const char* path)
{
    return WriteDump(*this, target, path, "DARK_", 0, ZUDIRUV_PIXELS - 1,
        [](std::string& row, const ZudiruvData& patch) { AppendCounts(row, patch.Dark_Counts, ZUDIRUV_PIXELS); });
}

int CZudiruvOperations::SaveTarget_White(ZudiruvTarget* target, const char* path)
{
    // 38 to 78 name 41 columns, so White_10nm, which is written whole, must hold 41 values.
    // SaveTarget_ADCWhite uses the same prefix; only the numbers tell the columns of the two dumps
    // apart.
    return WriteDump(*this, target, path, "ADC_WHITE_", 38, 78, [](std::string& row, const ZudiruvData& patch) {
        for (double v : patch.White_10nm) {
            AppendFixed(row, v, 0);
            row += '\t';
        }
    });
}

int CZudiruvOperations::SaveTarget_ADCWhite(ZudiruvTarget* target, const char* path)
{
    return WriteDump(*this, target, path, "ADC_WHITE_", 0, ZUDIRUV_PIXELS - 1,
        [](std::string& row, const ZudiruvData& patch) { AppendCounts(row, patch.White_Counts, ZUDIRUV_PIXELS); });
}

int CZudiruvOperations::SaveTarget_ADC10(ZudiruvTarget* target, const char* path)
{
    return WriteDump(*this, target, path, "ADC10_", 38, 78,
        [](std::string& row, const ZudiruvData& patch) { AppendCounts(row, patch.Counts_10nm, ZUDIRUV_SPECTRUM_COUNT); });
}
