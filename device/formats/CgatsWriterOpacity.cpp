// The opacity file: along each line, segments bounded by a jump of the visual density are
// averaged into one sample each.
#include "object/ZudiruvOperations.h"
#include "formats/CgatsText.h"
#include "formats/CgatsWriter.h"

#include <algorithm>

using namespace kandrel;

namespace {

// The first patches of a line are never averaged.
constexpr int kLeadPatches = 6;
// A density ratio above this opens a segment's end, one below it closes it.
constexpr double kJumpRatio = 3.0;

// Walks pages (from 1) and lines (from 0), cuts each line where the visual density jumps up, and
// appends one row per segment from the middle part of its patches. The return value is the number
// of rows appended.
long long AppendSegments(const ZudiruvTarget& t, std::string& rows)
{
    const int columns = t.Patches_X;
    long long end = 0;     // c: end of the last written segment, carried across lines
    long long written = 0; // h
    std::string name;
    for (int page = 1; page <= t.Number_of_Pages; ++page)
        for (int line = 0; line < t.Patches_Y; ++line) {
            if (columns <= kLeadPatches)
                continue;
            const auto visual = [&](int k) { return PatchAt(t, page, line, k).Density_Vis; };
            int start = kLeadPatches; // g
            for (;;) {
                int j = start + 1;
                bool rising = false;
                // Stopping before columns - 1 keeps the neighbour j + 1 inside the line. If no
                // jump closes, j ends there and the rest of the line is the last segment.
                while (j < columns - 1) {
                    const double ratio = visual(j + 1) / visual(j - 1);
                    // With densities 0.2 at patches 10 and 11 and 1.0 from 12 on, the ratio is 5
                    // at j = 11 and j = 12 and 1 at j = 13, so the segment ends at 13. A fall in
                    // density never sets rising.
                    if (rising && ratio < kJumpRatio)
                        break;
                    if (ratio > kJumpRatio)
                        rising = true;
                    ++j;
                }
                // Runs once per file, for the first segment, which starts from its half: j = 30
                // gives end = start = 15. As j is at least 7 here, end is never 0 again.
                if (end == 0) {
                    end = j / 2;
                    start = static_cast<int>(end);
                }
                // A third is cut from both sides to stay clear of the edges. With j = 30 and end =
                // start = 15, trim is 5 and patches 21 to 24 are averaged.
                const long long trim = (j - end) / 3;
                const long long first = std::max<long long>(start + trim + 1, 0);
                const long long last = std::min<long long>(j - trim, columns); // not included
                // A segment too short to leave a patch ends the line; this also keeps the divisor
                // below from being 0.
                if (first >= last)
                    break;
                double sums[4] = {};
                for (long long k = first; k < last; ++k) {
                    const ZudiruvData& patch = PatchAt(t, page, line, static_cast<int>(k));
                    if (const double* rgb = DensityValues(t, patch)) {
                        sums[0] += rgb[0];
                        sums[1] += rgb[1];
                        sums[2] += rgb[2];
                        sums[3] += patch.Density_Vis;
                    }
                }
                const long long rowIndex = line + static_cast<long long>(page - 1) * t.Patches_Y;
                const int position = TruncateToInt(((j - start) / 2 + start) * t.Target_Size_X / columns);
                rows += std::to_string(written + 1 + columns * rowIndex);
                rows += "\thead_" + std::to_string(written + 1) + "-" + std::to_string(position) + "mm\t";
                for (double sum : sums) {
                    AppendFixed(rows, sum / static_cast<double>(last - first), 3);
                    rows += '\t';
                }
                if (HasDateColumn(t)) {
                    // Patch j - trim is one past the averaged range, so it is clamped to the last
                    // patch of the line.
                    const long long dated = std::clamp<long long>(j - trim, 0, columns - 1);
                    AppendCgatsTextCell(rows, DateMeasured(PatchAt(t, page, line, static_cast<int>(dated))));
                    rows += '\t';
                }
                rows += kCrLf;
                ++written;
                end = j;
                // Tested after a row is appended, so the limit ends all pages at once.
                if (written >= t.Number_of_Patches)
                    return written;
                start = j + 1;
                if (start >= columns)
                    break;
            }
        }
    return written;
}

} // namespace

int CZudiruvOperations::SaveTarget_Opacity(ZudiruvTarget* target, const char* path)
{
    if (!target)
        return WriteCgatsFile(*this, target, path, {}, {});
    const CgatsLayout layout = RowLayout(*target, CgatsHeaderKind::Density, {"D_RED", "D_GREEN", "D_BLUE", "D_VIS"});
    return WriteCgatsFile(*this, target, path, layout,
        [target](std::string& rows) { return AppendSegments(*target, rows); });
}
