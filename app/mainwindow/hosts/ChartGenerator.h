// The maker's chart generator, Plaxigen: a program of its own beside Tessora, started without a
// shell and left running when Tessora ends.
#pragma once

#include <QString>

// Starts <programFolder>/Plaxigen. False with the reason in `error` when it is missing or does not
// start.
bool startChartGenerator(const QString& programFolder, QString* error);
