// The outcome of an auto-positioning, kept in the target for the program to show.
#pragma once

#include "kandrel/records.h"

namespace kandrel::vision {

// Sets the target's result code and its text; firmware is major * 100 + minor.
void autoPositioningResultText(ZudiruvTarget& target, int code, int firmwareVersion);

} // namespace kandrel::vision
