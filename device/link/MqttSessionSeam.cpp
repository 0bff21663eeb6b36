// Seam: the MQTT link of network units (libmosquitto) replaces these bodies. Until then a network
// unit's session runs without it, and file transfer uses framed blocks.
#include "api/ZudiruvOperations.h"

void CZudiruvOperations::SetupMqttClient()
{
    bMqttConnected = 0;
}

void CZudiruvOperations::InitMqttIdentity() {}

int CZudiruvOperations::GetFileMqtt(const char*, const char*)
{
    return 0;
}
