// The data part shared by every CGATS writer: field list, sets, row length and data rows, put
// behind the right header and written in one piece.
#pragma once

#include "formats/PatchWalk.h"

#include "kandrel/records.h"

#include <functional>
#include <string>
#include <vector>

class CZudiruvOperations;

namespace kandrel {

enum class CgatsHeaderKind { Plain, Density, Dump };

struct CgatsLayout {
    CgatsHeaderKind Header = CgatsHeaderKind::Plain;
    std::vector<std::string> Fields; // SAMPLE_ID and SAMPLE_NAME included, DATE_MEASURED not
    bool DateColumn = false;         // DATE_MEASURED last when the target has named samples
    int RowLength = 0;               // LGOROWLENGTH
    bool RowPerPatch = false;        // one row for each of Number_of_Patches, unread ones left out
};

// Appends the data rows and returns how many there are.
using CgatsRows = std::function<long long(std::string& rows)>;
// Appends the values of one patch, each followed by a tab.
using PatchValues = std::function<void(std::string& row, const ZudiruvData& patch)>;

// Writes one CGATS file: 1 when written, 0 after a reported failure (no rows: 0x1302; the file
// cannot be created or written: 0x1102). A file of a row per patch that leaves unread patches out
// says how many in UNMEASURED_PATCHES; the rows it keeps keep their SAMPLE_ID and SAMPLE_NAME.
int WriteCgatsFile(CZudiruvOperations& device, ZudiruvTarget* target, const char* path, const CgatsLayout& layout,
    const CgatsRows& rows);

// Whether the target carries a DATE_MEASURED column.
bool HasDateColumn(const ZudiruvTarget& target);
// The patch's measuring time, or now when it has none, as local "%Y-%m-%dT%H:%M:%S"; rows write it
// as a quoted text cell, since it starts like a number.
std::string DateMeasured(const ZudiruvData& patch);

// Rows in row order, each line left to right (direction 1) or right to left (0), named row-wise;
// both orders leave out the patches without a reading (LeftOutOfExports).
long long AppendRowOrder(const ZudiruvTarget& target, int direction, bool date, const PatchValues& values,
    std::string& rows);
// Rows in column order, columns left to right or right to left, named column-wise.
long long AppendColumnOrder(const ZudiruvTarget& target, bool rightToLeft, const PatchValues& values,
    std::string& rows);

// "<prefix><n>" for n from first to last in steps of step.
void AddNumberedFields(std::vector<std::string>& fields, const char* prefix, int first, int last, int step);
// Red, green and blue density of the target's standard, or none for an unknown standard.
const double* DensityValues(const ZudiruvTarget& target, const ZudiruvData& patch);
// The density values of a patch: red, green, blue and visual, "%0.3f" each (zeros for an
// unknown standard).
void AppendDensityValues(std::string& row, const ZudiruvTarget& target, const ZudiruvData& patch);

// Values of the standard kinds: the first `count` spectral values "%0.6f"; L*a*b* and XYZ "%0.3f".
void AppendSpectrum(std::string& row, const ZudiruvData& patch, int count);
void AppendLab(std::string& row, const ZudiruvData& patch);
void AppendXyz(std::string& row, const ZudiruvData& patch);
// SAMPLE_ID, SAMPLE_NAME and `values`, with a date column and rows of Patches_X.
CgatsLayout RowLayout(const ZudiruvTarget& target, CgatsHeaderKind header, std::vector<std::string> values);

} // namespace kandrel
