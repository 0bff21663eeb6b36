// The sample id and sample name cells at the start of a data row: the id, a tab, the name and a
// tab, written into `output` (at least kSampleCellsSize bytes). All three return 1.
#pragma once

#include "kandrel/records.h"

namespace kandrel {

inline constexpr int kSampleCellsSize = 64;

// Row-wise naming: a letter for the line, a number for the position within it.
int FormatSampleName(const ZudiruvTarget* target, int position, int line, int page, char* output);
// Column-wise naming: a letter for the position within the line, a number for the line.
int FormatSampleNameColumnwise(const ZudiruvTarget* target, int position, int line, int page, char* output);
// The patch's own stored name (targets with Named_Samples set).
int WriteNamedSample(const ZudiruvTarget* target, int position, int line, int page, char* output);

} // namespace kandrel
