// Seam: copying a file from the instrument's file system over the instrument link. The camera
// code fetches the camera image and the positioning preview through it.
#pragma once

class CZudiruvOperations;

namespace kandrel::vision {

// Copies `deviceFile` to `localPath` with the block transfer of the instrument link (the MQTT
// link, when it is up, is set aside for the call); 1 when copied.
int FetchInstrumentFile(CZudiruvOperations& device, const char* deviceFile, const char* localPath);

} // namespace kandrel::vision
