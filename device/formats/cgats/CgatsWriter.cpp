/*
 * Builds a whole CGATS file as one string and commits it in a single step. WriteCgatsFile checks
 * the target, opens the file, writes the header and field list from the layout, and then calls the
 * caller's row function. AppendRowOrder and AppendColumnOrder serve as the core of such functions:
 * they walk the patches, name each row and leave its values to a PatchValues callback. The walks
 * and the count of left-out patches share PatchesToWrite, so their numbers agree.
 */
#include "formats/CgatsWriter.h"

#include "object/ZudiruvOperations.h"
#include "formats/CgatsFile.h"
#include "formats/CgatsHeader.h"
#include "formats/CgatsText.h"
#include "formats/SampleNames.h"

#include <algorithm>
#include <ctime>

namespace kandrel {

namespace {

constexpr int kErrorArguments = 0x1302;

// A target whose rows cover its geometry; anything else would be read past its buffers.
bool TargetHasRows(const ZudiruvTarget& t)
{
    if (!t.Row_Table || !t.Heap || t.Patches_X < 1 || t.Patches_Y < 1 || t.Number_of_Pages < 1)
        return false;
    // Widened before multiplying, since 50000 columns by 50000 rows is already 2500000000 and
    // beyond int32.
    const long long allocated = static_cast<long long>(t.Alloc_Columns) * t.Alloc_Rows * t.Alloc_Pages;
    // Rows are compared over all pages together, because they sit in one table: 20 rows on 1 page
    // fit an allocation of 10 rows on 2 pages.
    if (t.Alloc_Patches == 0 || allocated != t.Alloc_Patches || t.Patches_X > t.Alloc_Columns
        || static_cast<long long>(t.Patches_Y) * t.Number_of_Pages > static_cast<long long>(t.Alloc_Rows) * t.Alloc_Pages)
        return false;
    // A table that was only partly filled is refused here, before a walk can reach a null row.
    for (long long i = 0; i < static_cast<long long>(t.Patches_Y) * t.Number_of_Pages; ++i)
        if (!t.Row_Table[i])
            return false;
    return true;
}

// Number_of_Patches within what the target holds.
long long PatchesToWrite(const ZudiruvTarget& t)
{
    const long long total = static_cast<long long>(t.Patches_X) * t.Patches_Y * t.Number_of_Pages;
    // For 10 by 5 patches on 2 pages the total is 100, so a count of 120 becomes 100 and -1
    // becomes 0.
    return std::clamp<long long>(t.Number_of_Patches, 0, total);
}

} // namespace

bool HasDateColumn(const ZudiruvTarget& t)
{
    // The field list and the rows both ask here, which keeps the date column in step between them.
    return t.Named_Samples == 1;
}

std::string DateMeasured(const ZudiruvData& patch)
{
    // Only a negative time means that there is none; 0 is taken as a real time.
    return FormatIsoLocal(patch.Measure_Time >= 0 ? static_cast<std::time_t>(patch.Measure_Time) : std::time(nullptr));
}

int WriteCgatsFile(CZudiruvOperations& device, ZudiruvTarget* target, const char* path, const CgatsLayout& layout,
    const CgatsRows& rows)
{
    // Tested before the file is opened, so bad arguments never create one.
    if (!target || !TargetHasRows(*target)) {
        device.Protocol.ReportError(kErrorArguments, "Error: Invalid measuring arguments.\n", nullptr);
        return 0;
    }
    // Opened before the text is built, so an unusable path ends the work early; CgatsFile has
    // already reported it.
    CgatsFile file(device, path);
    if (!file.IsOpen())
        return 0;
    ZudiruvTarget& t = *target;

    std::string out;
    if (layout.Header == CgatsHeaderKind::Dump)
        WriteDumpHeader(device, t, out);
    else
        WriteCgatsHeader(device, t, out, layout.Header == CgatsHeaderKind::Density ? 1 : 0);

    const bool date = layout.DateColumn && HasDateColumn(t);
    // The date column is not part of Fields and is added here: 38 fields with a date give 39.
    AppendNumber(out, "NUMBER_OF_FIELDS", static_cast<long long>(layout.Fields.size()) + (date ? 1 : 0));
    AppendWord(out, "KEYWORD", "SAMPLE_NAME");
    if (date)
        AppendWord(out, "KEYWORD", "DATE_MEASURED");
    out += "BEGIN_DATA_FORMAT";
    out += kCrLf;
    // Every name is followed by a tab, the last one too, just as the row values are.
    for (const std::string& field : layout.Fields) {
        out += field;
        out += '\t';
    }
    if (date)
        out += "DATE_MEASURED\t";
    out += kCrLf;
    out += "END_DATA_FORMAT";
    out += kCrLf;
    out += kCrLf;

    // The rows come first so that NUMBER_OF_SETS always says how many follow.
    std::string data;
    const long long sets = rows(data);
    // With 100 patches to write and 93 rows, 7 were left out. Layouts without a row per patch skip
    // this, since their row count says nothing about patches.
    const long long leftOut = layout.RowPerPatch ? PatchesToWrite(t) - sets : 0;
    if (leftOut > 0) {
        AppendWord(out, "KEYWORD", "UNMEASURED_PATCHES");
        AppendNumber(out, "UNMEASURED_PATCHES", leftOut);
    }
    AppendNumber(out, "NUMBER_OF_SETS", sets);
    AppendNumber(out, "LGOROWLENGTH", layout.RowLength);
    out += kCrLf;
    // Little CMS refuses an empty data section ("NUMBER_OF_SETS was 0, found 1"): a file without
    // rows ends after its counts.
    if (sets > 0) {
        out += "BEGIN_DATA";
        out += kCrLf;
        out += data;
        out += "END_DATA";
        out += kCrLf;
        out += kCrLf;
    }
    out += kCrLf;
    return file.Commit(out) ? 1 : 0;
}

long long AppendRowOrder(const ZudiruvTarget& t, int direction, bool date, const PatchValues& values, std::string& rows)
{
    const long long limit = PatchesToWrite(t);
    // The caller's flag must match the layout's DateColumn, or the rows would have one cell more
    // or less than the field list.
    const bool withDate = date && HasDateColumn(t);
    const bool marksReadings = MarksReadings(t);
    long long visited = 0, written = 0;
    std::string cells;
    for (int page = 1; page <= t.Number_of_Pages; ++page)
        for (int line = 0; line < t.Patches_Y; ++line)
            for (int k = 0; k < t.Patches_X; ++k) {
                // The limit counts the patches passed, not the rows written, so unread patches use
                // it up too. With 5 columns and a limit of 12, the walk ends after two patches of
                // the third line.
                if (visited++ >= limit)
                    return written;
                // Direction 0 mirrors the line: with 5 columns, step 0 is position 4. Any other
                // value goes left to right.
                const int position = direction == 0 ? t.Patches_X - 1 - k : k;
                const ZudiruvData& patch = PatchAt(t, page, line, position);
                if (LeftOutOfExports(marksReadings, patch))
                    continue;
                // The name comes from the patch's place in the chart, so neither the direction nor
                // a skipped patch shifts the names of the others.
                FormatSampleName(&t, position, line, page, cells);
                rows += cells;
                values(rows, patch);
                if (withDate) {
                    AppendCgatsTextCell(rows, DateMeasured(patch));
                    rows += '\t';
                }
                rows += kCrLf;
                ++written;
            }
    return written;
}

long long AppendColumnOrder(const ZudiruvTarget& t, bool rightToLeft, const PatchValues& values, std::string& rows)
{
    const long long limit = PatchesToWrite(t);
    const bool marksReadings = MarksReadings(t);
    long long visited = 0, written = 0;
    std::string cells;
    // The line is the innermost loop, so a limit cuts off columns here: with 5 lines and a limit
    // of 12, two full columns and two patches of the third are visited.
    for (int page = 1; page <= t.Number_of_Pages; ++page)
        for (int k = 0; k < t.Patches_X; ++k)
            for (int line = 0; line < t.Patches_Y; ++line) {
                if (visited++ >= limit)
                    return written;
                const int position = rightToLeft ? t.Patches_X - 1 - k : k;
                const ZudiruvData& patch = PatchAt(t, page, line, position);
                if (LeftOutOfExports(marksReadings, patch))
                    continue;
                FormatSampleNameColumnwise(&t, position, line, page, cells);
                rows += cells;
                values(rows, patch);
                rows += kCrLf;
                ++written;
            }
    return written;
}

void AddNumberedFields(std::vector<std::string>& fields, const char* prefix, int first, int last, int step)
{
    // The last number appears only if the steps land on it, and step must be above zero or the
    // loop would not end as intended.
    for (int n = first; n <= last; n += step)
        fields.push_back(prefix + std::to_string(n));
}

const double* DensityValues(const ZudiruvTarget& t, const ZudiruvData& patch)
{
    switch (t.Density) {
    case 0: return patch.Density_A;
    case 1: return patch.Density_M;
    case 2: return patch.Density_T;
    case 3: return patch.Density_E;
    case 4: return patch.Density_I;
    default: return nullptr;
    }
}

void AppendDensityValues(std::string& row, const ZudiruvTarget& t, const ZudiruvData& patch)
{
    const double* rgb = DensityValues(t, patch);
    // Without a known standard the visual density is zero as well, and the row still has its four
    // cells to match the four density fields.
    const double values[4] = {rgb ? rgb[0] : 0.0, rgb ? rgb[1] : 0.0, rgb ? rgb[2] : 0.0, rgb ? patch.Density_Vis : 0.0};
    for (double v : values) {
        AppendFixed(row, v, 3);
        row += '\t';
    }
}

} // namespace kandrel
