// Seam: the MQTT link of network units replaces this with the disconnect of its client.
#include "link/MqttLinkSeam.h"

#include "api/ZudiruvOperations.h"

namespace kandrel {

void CloseMqttLink(CZudiruvOperations& device)
{
    // No MQTT client exists yet, so there is nothing to disconnect.
    device.bMqttConnected = 0;
}

} // namespace kandrel
