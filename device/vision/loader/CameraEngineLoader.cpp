// Loads the camera engine from beside the device library on the first camera call and keeps it
// loaded for the rest of the process.
#include "vision/engine/CameraEngine.h"

#include "util/EngineLoading.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>

namespace kandrel::vision {

const CameraEngine* LoadCameraEngine(std::string& error)
{
    // A failed load is tried again on the next call: the missing file may have been installed since.
    static std::mutex mutex;
    static const CameraEngine* engine = nullptr;
    const std::lock_guard lock(mutex);
    if (engine)
        return engine;
    // Tests name the engine as the library that should count as missing, as for the image libraries.
    if (const char* fake = std::getenv("KANDREL_TEST_MISSING_IMAGE_LIBRARY");
        fake && std::string_view(fake) == KANDREL_CAMERA_ENGINE_FILE) {
        error = fake;
        return nullptr;
    }
    engine = static_cast<const CameraEngine*>(LoadEngineBeside(reinterpret_cast<const void*>(&LoadCameraEngine),
                                                               KANDREL_CAMERA_ENGINE_FILE, "KandrelCameraEngine",
                                                               sizeof(CameraEngine), error));
    return engine;
}

} // namespace kandrel::vision
