// Seam to the MQTT link of network units, which fills CloseMqttLink when it lands.
#pragma once

class CZudiruvOperations;

namespace kandrel {

// Disconnects and drops the device's MQTT client together with its TCP connection.
void CloseMqttLink(CZudiruvOperations& device);

} // namespace kandrel
