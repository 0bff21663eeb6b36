// What the user reads when a measurement cannot be judged against its job (see MeasurementWholeness).
#pragma once

#include "evaluationcore/MeasurementWholeness.h"

#include <QString>

// Empty when there is no fault; names the file and what is wrong with it.
QString measurementFaultText(const MeasurementFault& fault, const QString& path);
