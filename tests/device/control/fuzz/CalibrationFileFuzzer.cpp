// Fuzz target of the calibration-data file: any bytes, read as the instrument's section of
// "Zudiruv_Data.txt" when a session starts, load or fail cleanly.
#include "../../../support/FuzzInput.h"
#include "object/ZudiruvOperations.h"

#include <cstdint>
#include <cstdio>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = tessora::fuzz::writeInput("Zudiruv_Data.txt", data, size);
    auto device = std::make_unique<CZudiruvOperations>(nullptr);
    std::snprintf(device->identity.s_pSerialNumber2, sizeof device->identity.s_pSerialNumber2, "SN000001");
    std::snprintf(device->identity.s_pModulNumber, sizeof device->identity.s_pModulNumber, "MN000001");
    std::snprintf(device->paths.s_pZudiruvDataFile, sizeof device->paths.s_pZudiruvDataFile, "%s", path.c_str());
    device->LoadCalibrationData();
    return 0;
}
