// Seam: the calibration code replaces this body with CZudiruvOperations::LoadCalibrationData.
#include "control/CalibrationDataSeam.h"

namespace kandrel {

void LoadStoredCalibrationData(CZudiruvOperations&) {}

} // namespace kandrel
