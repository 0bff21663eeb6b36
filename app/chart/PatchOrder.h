// Where the k-th patch of a chart lies, by the chart's layout. The chart display places reference
// patches with it and a measurement read from a file is put into the chart's cells with it.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class ReferenceFile;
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

// The rule of a loaded measurement's layout name, compared exactly; none for the single blank, the
// PrismaProfiler layout and names the program does not know.
std::optional<PatchOrderRule> loadedMeasurementRule(const QByteArray& layoutName);

// The rule by which the chart display places patches; names compared without regard to case,
// unknown names take rows left to right.
PatchOrderRule displayRule(const QString& layoutName);

// Writes the data set's rows into the record's patches in the order of the layout: L*a*b*, the 41
// spectral values and the measured mark. paint(page 1-based, row, column) is called for each written
// patch. False, and nothing written, when the layout has no patch order for loaded measurements.
bool applyLayoutToMeasurement(ZudiruvTarget& target, const ReferenceFile& data, const QByteArray& layoutName,
    const std::function<void(int page, int row, int column)>& paint = {});
