// The calibration-data file and its section of one instrument.
#pragma once

#include <string>

class CZudiruvOperations;

namespace kandrel {

// s_pZudiruvDataFile when set, else "Zudiruv_Data.txt" in the data folder.
std::string CalibrationFileForReading(const CZudiruvOperations& d);
// The caller's path when given, else "Zudiruv_Data.txt" in the data folder.
std::string CalibrationFileForWriting(const CZudiruvOperations& d, const char* path);
// "CalibrationData_<second serial number>_<module number>".
std::string CalibrationSection(const CZudiruvOperations& d);

// One value with its own load, set, save and free of the INI document.
bool WriteCalibrationValue(const std::string& file, const std::string& section, const std::string& key,
                           const std::string& value);
// Removes the section and writes its head (originator, instrumentation, creation time, initialised).
bool StartCalibrationSection(const CZudiruvOperations& d, const std::string& file, const std::string& section);
// The integration time and the white-standard and white-signal keys of one half (R or T) from the
// device's calibration data.
bool WriteCalibrationHalf(const CZudiruvOperations& d, const std::string& file, const std::string& section,
                          bool transmission);

} // namespace kandrel
