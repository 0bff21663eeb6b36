// Where the k-th patch of a chart lies by the order of its layout, and in which order a measurement
// written in a layout is laid into a chart: one table for the program's chart display and the
// report library.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

union ZudiruvData;
struct ZudiruvTarget;

enum class PatchOrderRule { RowsLeftToRight, RowsRightToLeft, ColumnsLeftToRight, ColumnsRightToLeft, ByPosition };

struct PatchCell {
    int page = 0; // 0-based
    int row = 0;
    int column = 0;
    bool operator==(const PatchCell&) const = default;
};

// Cell of patch `index` on a chart of columns x rows patches per page and `pages` pages; not for
// ByPosition, whose cells come with the data. With fewer than two pages the page is the index over
// the page size, so an index past the first page ends placing there.
PatchCell patchCell(PatchOrderRule rule, int index, int columns, int rows, int pages);

// The order in which the rows of a measurement written in `layoutName` fill the chart, and in which
// the chart display places patches; none for names the table does not know (the single blank, the
// PrismaProfiler layout, other programs' names). Names compare exactly, or without regard to the
// case of ASCII letters.
std::optional<PatchOrderRule> measurementPlacementRule(std::string_view layoutName, bool ignoreCase = false);

// Visits the patches of the chart in the order of the record's layout (a layout that places by
// stored position in rows, left to right), up to its Number_of_Patches; `visit` returns false to stop.
using ChartPatchVisitor = std::function<bool(int index, const PatchCell& cell, const ZudiruvData& patch)>;
void forEachChartPatch(const ZudiruvTarget& target, const ChartPatchVisitor& visit);

// The first page (1-based) holding a patch of the chart that has no reading, by the order of the
// record's layout; 0 when every patch has one. Cells after the chart's last patch carry none and
// are not counted.
int firstPageWithUnmeasuredPatch(const ZudiruvTarget& target);

// Whether the record tells read patches from unread ones: a measuring run marks every patch it
// read, a record filled another way may mark none. Exports of a record that marks its readings
// leave the unread patches out, as the device library's exports do, so that no reader takes their
// zeros for colours.
bool marksReadings(const ZudiruvTarget& target);
