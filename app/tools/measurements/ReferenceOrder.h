// A chart's reference file lists its patches in the order of the layout the chart was measured
// with; a text export in another layout lists them in that layout's order. The merge into a
// profiler input pairs the two files row by row, so the reference is first put into the export's
// order.
#pragma once

#include "evaluation/core/PatchPlacement.h"

#include <QByteArray>

// The reference text with its data rows reordered from the patch order `from` into `to`, on a chart
// of columns x rows patches and `pages` pages. Empty when there is nothing to reorder: the same
// order, a position-given order, or a data section whose row count is not the chart's.
QByteArray referenceInExportOrder(const QByteArray& text, PatchOrderRule from, PatchOrderRule to, int columns,
                                  int rows, int pages);
