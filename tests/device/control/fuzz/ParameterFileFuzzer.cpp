// Fuzz target of the instrument's local parameter file: any bytes, read for the checksum the
// instrument load compares and loaded offline as one module's section, load or fail cleanly.
#include "../../../support/FuzzInput.h"
#include "control/ParameterFile.h"
#include "control/ParameterLoad.h"
#include "object/ZudiruvOperations.h"

#include <cstdint>
#include <cstdio>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = tessora::fuzz::writeInput("Zudiruv_ini.txt", data, size);
    const auto lines = kandrel::ReadParameterLines(path.c_str());
    std::string checksum;
    std::string version;
    kandrel::ReadParameterFileChecksum(lines, "MN004019", checksum, version);

    auto device = std::make_unique<CZudiruvOperations>(nullptr);
    std::snprintf(device->parameters.ParamModuleNumber, sizeof device->parameters.ParamModuleNumber, "MN004019");
    std::snprintf(device->parameters.ParamFilePath, sizeof device->parameters.ParamFilePath, "%s", path.c_str());
    kandrel::LoadParametersOffline(*device);
    return 0;
}
