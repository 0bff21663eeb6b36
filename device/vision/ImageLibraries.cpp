// The image libraries the camera engine is linked with, and the engine itself. They are checked
// before every recognition, identification, image loading and image auto-positioning, so that a
// broken installation gives a clear message naming the missing file instead of a failure deep
// inside an image operation.
#include "vision/ImageLibraries.h"

#include "object/ErrorCatalogue.h"
#include "object/ErrorReport.h"
#include "object/ZudiruvOperations.h"

#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// The sonames, ':'-separated, as the build found them (OpenCV, libjpeg, libpng, ZBar, JsonCpp, libexif).
constexpr std::string_view kImageLibraries = KANDREL_IMAGE_LIBRARIES;

bool Loads(const std::string& soname)
{
    // Tests name one library that should count as missing.
    if (const char* fake = std::getenv("KANDREL_TEST_MISSING_IMAGE_LIBRARY"); fake && soname == fake)
        return false;
    void* handle = ::dlopen(soname.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle)
        return false;
    ::dlclose(handle);
    return true;
}

} // namespace

namespace kandrel::vision {

// True when every image library loads; else false with the first missing file's name.
bool findMissingImageLibrary(std::string& missing)
{
    std::string_view rest = kImageLibraries;
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string name(rest.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (!name.empty() && !Loads(name)) {
            missing = name;
            return false;
        }
    }
    return true;
}

} // namespace kandrel::vision

namespace kandrel::vision {

const CameraEngine* CameraEngineFor(CZudiruvOperations& device, const char* feature)
{
    std::string missing;
    const CameraEngine* engine = nullptr;
    if (findMissingImageLibrary(missing))
        engine = LoadCameraEngine(missing);
    if (!engine)
        Report(device.Protocol, err::MissingLibrary, {feature ? feature : "", missing.c_str()});
    return engine;
}

} // namespace kandrel::vision

bool CZudiruvOperations::CheckImageLibraries(const char* featureName)
{
    return kandrel::vision::CameraEngineFor(*this, featureName) == nullptr;
}
