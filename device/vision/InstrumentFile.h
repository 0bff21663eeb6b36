// Instrument files the camera code fetches (the camera image, the positioning preview) come over
// the instrument link's block transfer, never over MQTT.
#pragma once

class CZudiruvOperations;

namespace kandrel::vision {

// Copies `deviceFile` to `localPath`, with the MQTT link set aside for the call; 1 when copied.
int FetchInstrumentFile(CZudiruvOperations& device, const char* deviceFile, const char* localPath);

} // namespace kandrel::vision
