// The device library as a client loads it: the camera engine (and OpenCV, ZBar, libexif with it)
// stays out of the process until the first camera call, which then loads it and does its work.
#include "VisionTestSupport.h"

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

// True when a shared object whose file name contains `name` is mapped into this process.
bool Mapped(const std::string& name)
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(name) != std::string::npos)
            return true;
    return false;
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
    std::filesystem::create_directories(work / "Input");
    ASSERT_TRUE(tessora::test::MakeImages("qr " + (work / "Input/image.jpg") + " 'JN=job7' 1"));
    Zudiruv_Set_s_pZudiruvPath(work.path.c_str());
    auto target = std::make_unique<ZudiruvTarget>();
    Zudiruv_ResetImage(target.get());
    std::snprintf(target->ImageSection.imageFileName, sizeof target->ImageSection.imageFileName, "image.jpg");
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
    ASSERT_FALSE(work.path.empty());
    std::filesystem::create_directories(work / "Input");
    ASSERT_TRUE(tessora::test::MakeImages("qr " + (work / "Input/image.jpg") + " 'JN=job42%PN=3' 1"));

    Zudiruv_Set_s_pZudiruvPath(work.path.c_str());
    auto target = std::make_unique<ZudiruvTarget>();
    Zudiruv_ResetImage(target.get());
    std::snprintf(target->ImageSection.imageFileName, sizeof target->ImageSection.imageFileName, "image.jpg");
    EXPECT_EQ(Zudiruv_TargetIdentification(target.get(), 1), 1);
    EXPECT_STREQ(target->Image_QR_Text, "JN=job42%PN=3");
    for (const char* library : engineLibraries)
        EXPECT_TRUE(Mapped(library)) << library << " not loaded by the camera call";
}
