// Photographing the inserted target: "GI=" makes the camera unit take the picture and answer
// with the table markers it saw ("CP=") and the image's transforms ("GI="); the picture itself
// arrives over MQTT (network units) or is fetched as an instrument file.
#include "object/ErrorCatalogue.h"
#include "object/ErrorReport.h"
#include "object/ZudiruvOperations.h"
#include "util/Clock.h"
#include "vision/CameraImageMessage.h"
#include "vision/CaptureReply.h"
#include "vision/InstrumentFile.h"
#include "vision/VisionText.h"

#include <cstdio>

using namespace kandrel::vision;

namespace {

constexpr int kReplySeconds = 60;
constexpr int kTransferSeconds = 30;
constexpr int kReplyOk = 3;
constexpr const char* kDeviceImage = "\\root\\software\\imageAP\\image.jpg";
constexpr const char* kImageName = "image.jpg";

} // namespace

int CZudiruvOperations::GetImage(int x, int y, int mode, ZudiruvTarget* target)
{
    if (!target)
        return 0;
    ZudiruvImageSection& s = target->ImageSection;
    ResetImage(&s);
    if (mode == 0) {
        DebugText(*this, "Zudiruv_GetImage: With parameter 'GET_IMAGE_NO_IMAGE' no image is captured.");
        return 0;
    }
    if (mode != 1 && mode != 2)
        return 0;

    const std::string folder = ForwardSlashes(FieldText(s.inputFolder));
    if (!EnsureFolder(*this, folder))
        return 0;
    const std::string imagePath = JoinPath(folder, kImageName);
    std::remove(imagePath.c_str());

    char command[64];
    std::snprintf(command, sizeof command, mode == 1 ? "GI=1,%i,%i\r" : "GI=3,%i,%i\r", x, y);
    CameraImageMessage message(*this, imagePath);
    // Sent once: a repeated "GI=" would take a second picture.
    if (!Protocol.SendString(command))
        return 0;
    const int answer = Protocol.WaitFor(kReplySeconds, 1);
    kandrel::Clock::sleepMs(2);
    if (answer != kReplyOk)
        return 0;

    const std::string reply(linkSettings.s_RxBuffer, strnlen(linkSettings.s_RxBuffer, sizeof linkSettings.s_RxBuffer));
    const int result = ReadCalibrationPart(reply, s);
    if (result < 0) {
        DebugText(*this, "Zudiruv_GetImage: the \"CP=\" reply holds a value that is not a number.\n");
        ResetImage(&s);
        return 0;
    }
    s.imageMode = mode;
    message.Pass();
    const ImagePart image = ReadImagePart(reply, mode, s);
    if (image != ImagePart::Read) {
        if (image == ImagePart::Malformed)
            DebugText(*this, "Zudiruv_GetImage: the \"GI=\" reply holds a value that is not a number.\n");
        s.imageMode = 0;
        return 0;
    }

    bool received = message.Await(kTransferSeconds);
    if (!received)
        received = FetchInstrumentFile(*this, kDeviceImage, imagePath.c_str()) == 1;
    if (!received) {
        s.imageMode = 0;
        return 0;
    }
    CopyField(s.imageFileName, kImageName);
    if (result >= 2)
        kandrel::Report(Protocol, kandrel::err::TableMarkersNotDetected);
    return result;
}
