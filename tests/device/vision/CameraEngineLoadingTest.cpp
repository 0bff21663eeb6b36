// The device library as a client loads it: the camera engine (and OpenCV, ZBar, libexif with it)
// stays out of the process until the first camera call, which then loads it and does its work.
#include "VisionTestSupport.h"
#include "../../support/ProcessMaps.h"

#include "kandrel/camera.h"
#include "kandrel/errors.h"
#include "kandrel/library.h"
#include "kandrel/settings.h"
#include "kandrel/target.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using tessora::test::Mapped;

// A camera image with a QR code of `text` in the work folder's input folder, and the target that
// points at it, as a capture leaves them.
std::unique_ptr<ZudiruvTarget> QrCapture(const tessora::test::ScratchFolder& work, const std::string& text)
{
    std::filesystem::create_directories(work / "Input");
    if (work.path.empty() || !tessora::test::MakeImages("qr " + (work / "Input/image.jpg") + " '" + text + "' 1"))
        return nullptr;
    Zudiruv_Set_s_pZudiruvPath(work.path.c_str());
    auto target = std::make_unique<ZudiruvTarget>();
    Zudiruv_ResetImage(target.get());
    std::snprintf(target->ImageSection.imageFileName, sizeof target->ImageSection.imageFileName, "image.jpg");
    return target;
}

std::string debugText;

void KeepDebugText(const char* text)
{
    debugText += text ? text : "";
}

} // namespace

// Without the engine file a camera call fails with the file named; once the file is there the next
// call loads it.
TEST(CameraEngineLoading, AMissingEngineIsNamedAndLoadedOnceItIsThere)
{
    if (Mapped("libKandrelCamera64"))
        GTEST_SKIP() << "the engine is loaded already: each test needs a process of its own (ctest runs them so)";
    tessora::test::ScratchFolder work;
    const auto target = QrCapture(work, "JN=job7");
    ASSERT_TRUE(target);
    Zudiruv_SetDebugMessageHandler(KeepDebugText);

    ::setenv("KANDREL_TEST_MISSING_IMAGE_LIBRARY", "libKandrelCamera64.so", 1);
    EXPECT_EQ(Zudiruv_TargetIdentification(target.get(), 1), 0);
    ::unsetenv("KANDREL_TEST_MISSING_IMAGE_LIBRARY");
    EXPECT_EQ(Zudiruv_ErrorGetLast(), 0x1113);
    EXPECT_NE(debugText.find("Error: Missing DLL for target identification: <libKandrelCamera64.so>"), std::string::npos)
        << debugText;
    EXPECT_FALSE(Mapped("libKandrelCamera64"));

    EXPECT_EQ(Zudiruv_TargetIdentification(target.get(), 1), 1);
    EXPECT_STREQ(target->Image_QR_Text, "JN=job7");
    Zudiruv_SetDebugMessageHandler(nullptr);
}

TEST(CameraEngineLoading, TheFirstCameraCallLoadsTheEngineAndItsLibraries)
{
    if (Mapped("libKandrelCamera64"))
        GTEST_SKIP() << "the engine is loaded already: each test needs a process of its own (ctest runs them so)";
    const char* const engineLibraries[] = {"libKandrelCamera64", "libopencv_core", "libzbar", "libexif", "libjpeg"};
    ASSERT_NE(Zudiruv_Get_s_pDllVersion(), nullptr);
    for (const char* library : engineLibraries)
        EXPECT_FALSE(Mapped(library)) << library << " loaded before any camera call";

    tessora::test::ScratchFolder work;
    const auto target = QrCapture(work, "JN=job42%PN=3");
    ASSERT_TRUE(target);
    EXPECT_EQ(Zudiruv_TargetIdentification(target.get(), 1), 1);
    EXPECT_STREQ(target->Image_QR_Text, "JN=job42%PN=3");
    for (const char* library : engineLibraries)
        EXPECT_TRUE(Mapped(library)) << library << " not loaded by the camera call";
}
