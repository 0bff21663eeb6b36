/*
 * Fetches one instrument file through GetFile, with the MQTT flag cleared for the call and put
 * back whatever the result.
 */
#include "vision/InstrumentFile.h"

#include "object/ZudiruvOperations.h"

#include <string>
#include <vector>

namespace kandrel::vision {

int FetchInstrumentFile(CZudiruvOperations& device, const char* deviceFile, const char* localPath)
{
    if (!deviceFile || !localPath)
        return 0;
    // GetFile gets a writable copy of the name; the + 1 takes the terminating zero along.
    std::vector<char> path(deviceFile, deviceFile + std::char_traits<char>::length(deviceFile) + 1);
    const auto mqtt = device.linkSettings.bMqttConnected;
    device.linkSettings.bMqttConnected = 0;
    const int result = device.GetFile(path.data(), localPath, nullptr);
    device.linkSettings.bMqttConnected = mqtt;
    return result == 1 ? 1 : 0;
}

} // namespace kandrel::vision
