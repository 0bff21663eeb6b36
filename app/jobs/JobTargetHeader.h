// The job-data lines the program puts above a job's target text when the device library parses it.
#pragma once

#include "jobcore/JobProperties.h"

#include <string>

// One "<name>value</name>" line per property, in list order, line breaks removed from both: a line
// break would let a job smuggle its own keys into the target text.
std::string jobTargetHeader(const jobcore::Properties& properties);
