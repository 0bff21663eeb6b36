// The patch order of each chart layout: how a measured patch index walks the reference rows.
#pragma once

#include "vltcore/ChartLayout.h"

#include <string>

// One table for the program and the report library (vltcore).
using ChartLayoutOrientation = vltcore::ChartLayoutOrientation;

ChartLayoutOrientation chartLayoutOrientation(const std::string& layoutName);
