// The camera engine linked into the same binary (the static library the tests use): no loading.
#include "vision/engine/CameraEngine.h"

namespace kandrel::vision {

const CameraEngine* LoadCameraEngine(std::string&)
{
    return KandrelCameraEngine();
}

} // namespace kandrel::vision
