// Seam until the instrument file transfer lands: no file reaches us over the instrument link.
#include "vision/InstrumentFileSeam.h"

#include "api/ZudiruvOperations.h"
#include "vision/VisionText.h"

namespace kandrel::vision {

int FetchInstrumentFile(CZudiruvOperations& device, const char* deviceFile, const char* /*localPath*/)
{
    DebugText(device, std::string("File transfer from the instrument is not available: ") + (deviceFile ? deviceFile : "") + "\n");
    return 0;
}

} // namespace kandrel::vision
