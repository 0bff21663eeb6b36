// Planning the transfer of one job to the handheld unit: the job and every file it names, placed
// in the unit's workflow folders, unless the unit holds them with the same digest.
#pragma once

#include "util/FileLists.h"

#include <string>

class CZudiruvOperations;

namespace kandrel {

// Appends the missing files of the job at `jobPath` to `records` (direction 1, no duplicates);
// 0 when cancelled, when the path has too few folder levels or the job file cannot be read.
int PlanJob(CZudiruvOperations& device, const std::string& jobPath, FileRecords& records);

} // namespace kandrel
