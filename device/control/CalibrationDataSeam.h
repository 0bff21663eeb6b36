// Seam to the stored calibration data of an instrument, which the calibration code fills.
#pragma once

class CZudiruvOperations;

namespace kandrel {

// Loads this instrument's section of the calibration-data file into the device.
void LoadStoredCalibrationData(CZudiruvOperations& device);

} // namespace kandrel
