// How the sensing unit's verification reply reads: its fifth and sixth lines hold the camera's
// deviations, and the unit counts as calibrated when none of them exceeds 6.
#pragma once

#include <QString>

enum class SensingUnitVerdict { Calibrated, CalibrationNecessary, Failed };

// reply: the collected reply lines, or Constants::TargetCalibrationFailed when the unit did not
// answer "OK". Empty lines do not count; fewer than six lines is a failed verification.
SensingUnitVerdict judgeSensingUnitVerification(const QString& reply);
