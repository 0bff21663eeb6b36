// Loads the camera engine from beside the device library on the first camera call and keeps it
// loaded for the rest of the process.
#include "vision/engine/CameraEngine.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>

namespace kandrel::vision {

namespace {

// The folder of the shared object this code is in, with a trailing '/', or "" when unknown.
std::string LibraryFolder()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&LoadCameraEngine), &info) == 0 || !info.dli_fname)
        return {};
    const std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

const CameraEngine* Open(std::string& error)
{
    // Tests name the engine as the library that should count as missing, as for the image libraries.
    if (const char* fake = std::getenv("KANDREL_TEST_MISSING_IMAGE_LIBRARY");
        fake && std::string_view(fake) == KANDREL_CAMERA_ENGINE_FILE) {
        error = fake;
        return nullptr;
    }
    const std::string path = LibraryFolder() + KANDREL_CAMERA_ENGINE_FILE;
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = ::dlerror();
        error = reason ? reason : path;
        return nullptr;
    }
    using Entry = const CameraEngine* (*)();
    const auto entry = reinterpret_cast<Entry>(::dlsym(handle, "KandrelCameraEngine"));
    const CameraEngine* engine = entry ? entry() : nullptr;
    if (!engine || engine->size != sizeof(CameraEngine)) {
        error = path + ": not the camera engine of this library";
        ::dlclose(handle);
        return nullptr;
    }
    return engine;
}

} // namespace

const CameraEngine* LoadCameraEngine(std::string& error)
{
    // A failed load is tried again on the next call: the missing file may have been installed since.
    static std::mutex mutex;
    static const CameraEngine* engine = nullptr;
    const std::lock_guard lock(mutex);
    if (!engine)
        engine = Open(error);
    return engine;
}

} // namespace kandrel::vision
