// Sample id and sample name cells ("<id>\t<name>\t") that start every CGATS data row.
#pragma once

#include "kandrel/records.h"

#include <string>

namespace kandrel {

// Row-wise: a letter for the line, a number for the position in the line ("B4").
int FormatSampleName(const ZudiruvTarget* target, int position, int line, int page, std::string& out);
// Column-wise: a letter for the position in the line, a number for the line.
int FormatSampleNameColumnwise(const ZudiruvTarget* target, int position, int line, int page, std::string& out);
// The patch's own stored name; the two above hand over to it when the target has named samples.
int WriteNamedSample(const ZudiruvTarget* target, int position, int line, int page, std::string& out);

// Letter(k) from "A" to "z" (k below 52); beyond that the group form ("3A") keeps names ASCII.
std::string SampleLetter(int index);
// Group name: a letter, or from 26 on the group number and a letter ("2A" for 26).
std::string SampleGroupName(int index);

} // namespace kandrel
