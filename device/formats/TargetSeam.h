// Target record and target text operations used by the CGATS readers. The real ones come with the
// target record code; TargetSeam.cpp stands in until then and is deleted at merge.
#pragma once

#include "kandrel/records.h"

class CZudiruvOperations;

// Releases the target's rows; returns 1.
int FreeTarget(ZudiruvTarget* target);
// Applies one key=value line of the target text; 0 when the line fails.
int ParseTargetKey(CZudiruvOperations* device, ZudiruvTarget* target, const char* line);
