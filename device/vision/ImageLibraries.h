#pragma once

#include "vision/engine/CameraEngine.h"

#include <string>

class CZudiruvOperations;

namespace kandrel::vision {

// True when every image library the camera engine needs loads; else false with the first missing
// file's name.
bool findMissingImageLibrary(std::string& missing);

// The camera engine, when its libraries and the engine itself load; else nullptr, reported to the
// device as a missing library for `feature` (a name the user reads, e.g. "target recognition").
const CameraEngine* CameraEngineFor(CZudiruvOperations& device, const char* feature);

} // namespace kandrel::vision
