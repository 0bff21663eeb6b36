// The key=value target text: applying one line to a target record. The program's job files write
// it back.
#pragma once

#include "kandrel/records.h"

#include <string>
#include <string_view>

class CZudiruvOperations;

// Applies one line of target text to `target` (and the device settings it names). Returns 1
// when the line was applied or ignored, 0 when it failed; the caller then stops.
int ParseTargetKey(CZudiruvOperations* device, ZudiruvTarget* target, const char* line);

namespace kandrel {

// Sets the complete ORIGINATOR line of the target: the keyword padded to 20 characters, the
// value as given and CR LF; the value is cut so that the line ends in CR LF within the field.
void SetOriginatorLine(ZudiruvTarget& target, std::string_view value);

} // namespace kandrel
