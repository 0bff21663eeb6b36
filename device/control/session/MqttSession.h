// The device's side of the MQTT link of network units (the members SetupMqttClient,
// InitMqttIdentity and GetFileMqtt of the device object live in MqttSession.cpp).
#pragma once

class CZudiruvOperations;

namespace kandrel {

// Disconnects and drops the device's MQTT client together with its TCP connection.
void CloseMqttLink(CZudiruvOperations& device);

} // namespace kandrel
