// The library's data folder (logs, reports, calibration data) and the calibration data file.
// Written by the exports; every layer from the device object up reads them.
#pragma once

struct DataPaths {
    char s_pZudiruvPath[300] = {};
    char s_pZudiruvDataFile[300] = {};
};
