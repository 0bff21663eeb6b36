// The header of the CGATS measurement files and the shorter header of the raw-data dumps.
#pragma once

#include "kandrel/records.h"

#include <string>

class CZudiruvOperations;

namespace kandrel {

// Appends the header; with `densityFlag` 1 the source line names the density standard. Stores the
// creation time in the target the first time it is needed. Returns 1.
int WriteCgatsHeader(CZudiruvOperations& device, ZudiruvTarget& target, std::string& out, int densityFlag);
// Appends the header of the raw-data dumps (creation time of now, not stored).
void WriteDumpHeader(CZudiruvOperations& device, const ZudiruvTarget& target, std::string& out);

// "ANSI A" to "ANSI I" for the density standards 0 to 4, a single blank for any other.
const char* DensityStandardText(int density);
// The Job_Text pieces of QUENVARI_INFO_1 to _30: at most 200 characters, cut after the last comma.
void AppendJobTextPieces(std::string& out, const ZudiruvTarget& target);

} // namespace kandrel
