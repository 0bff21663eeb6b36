// How the device reaches its instrument and what the last command left: the connection entry,
// the socket, command-log and do-events switches, the reply text and return code, the MQTT link of
// network units. The device's constructor (api/DeviceLifetime.cpp) points the link at the
// switches, the reply and the return code; the link writes the reply and the return
// code through them, control switches the socket and runs MQTT, the settings exports write the
// switches.
#pragma once

#include <cstdint>
#include <memory>

struct DeviceConnectionInfo;
class MqttLink;

struct DeviceLinkSettings {
    std::shared_ptr<DeviceConnectionInfo> ConnectionInfo;
    std::int32_t s_nEnableSocket = 0;
    std::int32_t s_bLogCommands = 0;
    std::int32_t s_nEnableEvents = 1;
    char s_RxBuffer[25000] = {};
    std::int32_t nReturnCode = 0;
    MqttLink* Mqtt = nullptr;
    std::int32_t bMqttConnected = 0;
};
