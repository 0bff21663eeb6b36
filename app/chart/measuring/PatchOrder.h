// The patch order of the chart display and the laying of a loaded measurement into a chart's
// cells, by layout name; the cell arithmetic and the table are the evaluation core's, shared with
// the report library.
#pragma once

#include "evaluation/core/PatchPlacement.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class ReferenceFile;
struct ZudiruvTarget;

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
