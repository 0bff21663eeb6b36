// The text helpers that talk to the device: its error reports and its debug messages. They stay
// beside the device when the camera engine is loaded on its own.
#include "vision/VisionText.h"

#include "object/ErrorCatalogue.h"
#include "object/ErrorReport.h"
#include "object/ZudiruvOperations.h"
#include "util/FileOperations.h"

namespace kandrel::vision {

bool EnsureFolder(CZudiruvOperations& device, const std::string& folder)
{
    std::string error;
    if (!folder.empty() && CreateDirectoryRecursive(ForwardSlashes(folder), error) == 1)
        return true;
    if (error.empty())
        error = "Error: Directory <" + folder + "> not created.";
    Report(device.Protocol, err::DirectoryNotCreated, {error.c_str()});
    return false;
}

void DebugText(CZudiruvOperations& device, const std::string& text)
{
    if (device.Protocol.DebugMessageHandler)
        device.Protocol.DebugMessageHandler(text.c_str());
}

} // namespace kandrel::vision
