// Fuzz target of camera image files: any bytes, loaded as the image of a chart target the way a
// client loads one (EXIF user comment, its JSON, the calibration members), load or fail cleanly.
#include "../../link/LinkTestDevice.h"
#include "../../../support/FuzzInput.h"

#include <cstdint>
#include <cstdio>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static tessora::test::LinkTestDevice device;
    static const bool prepared = [] {
        std::snprintf(device->paths.s_pZudiruvPath, sizeof device->paths.s_pZudiruvPath, "%s", tessora::fuzz::folder().c_str());
        return true;
    }();
    (void)prepared;
    const std::string path = tessora::fuzz::writeInput("camera.jpg", data, size);
    auto target = std::make_unique<ZudiruvTarget>();
    device->ResetImage(&target->ImageSection);
    device->LoadImage(path.c_str(), target.get());
    return 0;
}
