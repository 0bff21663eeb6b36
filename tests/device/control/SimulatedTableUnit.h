// Helpers of the tests that drive a table unit of the instrument simulator: the unit's model and
// travel, and the golden command transcripts in golden/.
#pragma once

#include "../link/LinkTestDevice.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace tessora::test {

// The device as a table unit of the given model on the simulator's 4000 x 3000 table.
inline void SetUpTableUnit(LinkTestDevice& device, const char* model, int modelCode, bool tableCommands = true)
{
    device.Identify({.model = model, .modelCode = modelCode});
    device.protocol().bTableCommands = tableCommands ? 1 : 0;
    device->table.s_nXYTableMaxX = 4000;
    device->table.s_nXYTableMaxY = 3000;
    // Fast enough for the suite, slow enough that a loaded machine still answers a reading within
    // the instrument's own time-outs (a late reading would add a retry to the transcript): a
    // command's acknowledgement (two clock seconds) keeps a real second.
    kandrel::Clock::setScaleForTests(2.0);
}

// The commands of golden/<name>.txt, one per line, as the simulator's transcript shows them.
inline std::vector<std::string> GoldenTranscript(const std::string& name)
{
    std::ifstream in(std::string(TESSORA_SOURCE_DIR) + "/tests/device/control/golden/" + name + ".txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace tessora::test
