// The reader of a handheld unit's measurement files (CGATS with the job items in its
// QUENVARI_INFO lines), also reachable on an open stream for the fuzz target.
#pragma once

#include "kandrel/records.h"

#include <cstdio>

class CZudiruvOperations;

namespace kandrel {

// Reads the already preset target's file from `file`; `path` names it in messages. 1 on success,
// 0 after a reported failure.
int ReadNoxStream(CZudiruvOperations& device, ZudiruvTarget& target, std::FILE* file, const char* path);

} // namespace kandrel
