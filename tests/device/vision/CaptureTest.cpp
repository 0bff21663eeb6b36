// Capturing a camera image from the simulated network unit: "GI=" over TCP, the picture over a
// real mosquitto broker on loopback.
#include "VisionTestSupport.h"
#include "../link/NetworkUnitOnBroker.h"
#include "util/Clock.h"

#include "kandrel/camera.h"
#include "kandrel/target.h"

#include <chrono>

using tessora::test::MakeImages;
using tessora::test::NetworkUnitOnBroker;
using tessora::test::ReadWhole;
using tessora::test::ScratchFolder;

namespace {

// Runs each test against a connected device and its simulated unit, and compares the picture the
// library stores with the bytes the unit was given. SetUp generates a chart, hands its path to the
// simulator and keeps the bytes in `served`. A test then adjusts the simulator through
// `sim.Control`, calls Capture and compares Captured() with `served`. The target belongs to the
// fixture, so a test that captures several times sees what the earlier captures left in it.
class CaptureTest : public NetworkUnitOnBroker {
protected:
    void SetUp() override
    {
        // A fatal failure inside Connect only leaves Connect itself; the wrapper makes SetUp stop
        // too, before the simulator is used.
        ASSERT_NO_FATAL_FAILURE(Connect(work.path));
        ASSERT_TRUE(MakeImages("chart " + (images / "chart.jpg")));
        ASSERT_EQ(sim.Control("camera_image " + (images / "chart.jpg")), "ok");
        served = ReadWhole(images / "chart.jpg");
    }
    void TearDown() override
    {
        // The unique_ptr still owns the structure and deletes it with the fixture, so this call
        // must release only what the target holds.
        Zudiruv_FreeTarget(target.get());
        NetworkUnitOnBroker::TearDown();
    }

    // The 0 and -1 come back as the last two values of the "GI=" command. The mode is not sent as
    // it stands: mode 2 goes out as "GI=3,0,-1" and mode 1 as "GI=1,0,-1".
    int Capture(int mode = 2) { return Zudiruv_GetImage_d(&*device, 0, -1, mode, target.get(), 0); }
    std::string Captured() { return ReadWhole(work / "Input/image.jpg"); }
    // Whether the library asked for the picture as an instrument file (the way after the MQTT wait).
    bool FetchedAsFile() { return !sim.Entries("block-request").empty(); }

    ScratchFolder work;
    ScratchFolder images;
    std::unique_ptr<ZudiruvTarget> target = std::make_unique<ZudiruvTarget>();
    std::string served;
};

} // namespace

TEST_F(CaptureTest, PictureArrivesOverMqttWithTheReplysTransforms)
{
    // The first value is the resolution, the other six the affine transform in array order. All
    // are exact in binary, so the checks below need no tolerance.
    ASSERT_EQ(sim.Control("camera_gi 0.25 0.5 8 100.25 8 -0.5 50"), "ok");
    device->run.nLastError = 0;
    EXPECT_EQ(Capture(), 1);
    EXPECT_TRUE(Captured() == served);
    const ZudiruvImageSection& s = target->ImageSection;
    EXPECT_EQ(s.imageMode, 2);
    EXPECT_STREQ(s.imageFileName, "image.jpg");
    EXPECT_EQ(std::string(s.inputFolder), work.path + "/Input");
    EXPECT_EQ(s.resolution, 0.25);
    const double affine[] = {0.5, 8, 100.25, 8, -0.5, 50};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(s.affineTrans[i], affine[i]) << i;
    EXPECT_EQ(s.imageWidth, 0u) << "mode 2 carries no size";
    EXPECT_EQ(s.calibrationStatus, 2);
    EXPECT_EQ(s.calibrationCode, 1);
    EXPECT_EQ(s.calibrationPoints[0], 120.0f);
    EXPECT_EQ(s.calibrationPoints[7], 90.0f);
    EXPECT_STREQ(s.calibrationText, "markers ok");
    EXPECT_EQ(device->run.nLastError, 0);
    const auto commands = sim.Commands();
    // The command log shows the carriage return as a backslash and an "r", hence the escaped
    // backslash in the expected text.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "GI=3,0,-1\\r"), 1) << "sent once, never repeated";
    // The broker confirmed the subscription before "GI=" went out, so the picture cannot pass by.
    EXPECT_FALSE(FetchedAsFile());
    // One publish together with no file request shows that the stored picture came over the
    // broker.
    EXPECT_EQ(sim.Entries("camera-publish").size(), 1u);
}

TEST_F(CaptureTest, ModeOneReadsThePerspectiveAndTheSize)
{
    EXPECT_EQ(Capture(1), 1);
    const ZudiruvImageSection& s = target->ImageSection;
    EXPECT_EQ(s.imageMode, 1);
    // Unlike mode 2, this mode fills in the picture size.
    EXPECT_EQ(s.imageWidth, 1200u);
    EXPECT_EQ(s.imageHeight, 900u);
    EXPECT_EQ(s.perspectiveTrans[0], 1.0);
    EXPECT_EQ(s.perspectiveTrans[1], 0.0);
    EXPECT_EQ(s.perspectiveTrans[8], 1.0);
    EXPECT_EQ(s.affineTrans[1], 8.0);
    const auto commands = sim.Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "GI=1,0,-1\\r"), commands.end());
}

TEST_F(CaptureTest, ReplyVariantsGiTheirCodes)
{
    struct Case {
        const char* control;
        int result;
        int imageMode;
        float firstMarkerX;
    };
    // In order: control command, result, image mode, first marker value. Results 2 to 4 still come
    // with a picture. Without the "GI" reply the result and image mode are 0, yet the marker value
    // 120 is still read; with "abc" as the reply neither arrives.
    const Case cases[] = {
        {"camera_cp 1 0 1", 2, 2, 120}, {"camera_cp 0 0 1", 3, 2, 120}, {"camera_cp 7 0 1", 4, 2, 120},
        {"camera_cp 2 5 0", 4, 2, 0},   {"camera_reply nocp", 4, 2, 0},  {"camera_reply nogi", 0, 0, 120},
        {"camera_reply abc", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // The simulator keeps its settings between cases, so both are put back first; the case's
        // own command must come last to override one of them.
        ASSERT_EQ(sim.Control("camera_reply normal"), "ok");
        ASSERT_EQ(sim.Control("camera_cp 2 0 1"), "ok");
        ASSERT_EQ(sim.Control(c.control), "ok");
        // A case with a result of 2 or more leaves 0x313 here, which would spoil the check of a
        // later case that expects 0.
        device->run.nLastError = 0;
        EXPECT_EQ(Capture(), c.result);
        EXPECT_EQ(target->ImageSection.imageMode, c.imageMode);
        EXPECT_EQ(device->run.nLastError, c.result >= 2 ? 0x313 : 0);
        // With result 0 the picture is not compared, since the file may be one that an earlier
        // case stored.
        if (c.result >= 2) {
            EXPECT_TRUE(Captured() == served);
        }
        EXPECT_EQ(target->ImageSection.calibrationPoints[0], c.firstMarkerX) << "read only with a code of 1 or more";
    }
}

TEST_F(CaptureTest, ModeZeroTakesNoPicture)
{
    tessora::test::DebugLog().clear();
    // Starts from a nonzero mode, so that the 0 below proves the call wrote it.
    target->ImageSection.imageMode = 2;
    EXPECT_EQ(Capture(0), 0);
    EXPECT_EQ(target->ImageSection.imageMode, 0);
    EXPECT_NE(tessora::test::DebugLog().find("With parameter 'GET_IMAGE_NO_IMAGE' no image is captured."),
              std::string::npos);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // command begins with "GI=".
    for (const std::string& command : sim.Commands())
        EXPECT_EQ(command.rfind("GI=", 0), std::string::npos) << command;
}

TEST_F(CaptureTest, EmptyMessageFallsBackToTheFileAtOnce)
{
    ASSERT_EQ(sim.Control("camera_mqtt empty"), "ok");
    const auto start = kandrel::Clock::nowSeconds();
    const int result = Capture();
    // Ten seconds is well under the thirty-second picture wait, so passing means the empty message
    // ended that wait early.
    EXPECT_LT(kandrel::Clock::nowSeconds() - start, 10);
    // The file transfer decides: an image from it is the served one.
    EXPECT_EQ(result == 1, Captured() == served) << "only a complete image counts";
    // The image mode must follow the result: 2 with a complete picture, 0 without one.
    EXPECT_EQ(target->ImageSection.imageMode, result == 1 ? 2 : 0);
    EXPECT_TRUE(FetchedAsFile());
}

TEST_F(CaptureTest, SilenceOrAnotherTopicWaitsThirtySecondsForThePicture)
{
    // Thirty clock seconds are three real ones. The upper bound only tells one wait from two: what
    // follows the wait (the file fetch) may take up to three real seconds on a loaded machine.
    kandrel::Clock::setScaleForTests(10.0);
    for (const char* variant : {"silent", "othertopic"}) {
        SCOPED_TRACE(variant);
        ASSERT_EQ(sim.Control(std::string("camera_mqtt ") + variant), "ok");
        const auto start = kandrel::Clock::nowSeconds();
        const int result = Capture();
        const auto waited = kandrel::Clock::nowSeconds() - start;
        EXPECT_GE(waited, 30);
        EXPECT_LT(waited, 60);
        // The check works both ways. In the second pass the first pass's picture may already be in
        // the folder, so a failed capture must not leave it there to be taken for a new one.
        EXPECT_EQ(result == 1, Captured() == served) << "only a complete image counts";
    }
}

TEST_F(CaptureTest, RecognisedCentresBecomeTablePositionsThroughTheCapturesAffine)
{
    // A chart photographed by the simulated camera, whose "GI=" reply carries a sheared transform.
    const char* affine[6] = {"0.3", "2.5", "100.5", "2.5", "-0.2", "50.25"};
    // The transform stays as text so that the simulator and the checking script get the same
    // digits. The leading space lets it be appended directly to a command.
    std::string values;
    for (const char* v : affine)
        values += std::string(" ") + v;
    // The chart is generated with an all-zero transform, so correct table positions depend on
    // Capture filling in the real one.
    const double none[6] = {};
    const Json::Value truth = tessora::test::GeneratedChart(images.path, "grid", 6, 8, "--tilt 1.5 --blur 1 --seed 21",
                                                            0.25, none, *target, &*device);
    // This picture lies in the `images` folder; the one recognised below has to reach the work
    // folder through the simulator.
    ASSERT_EQ(sim.Control("camera_image " + (images / "Input/image.jpg")), "ok");
    ASSERT_EQ(sim.Control("camera_gi 0.25" + values), "ok");
    ASSERT_EQ(Capture(), 1);
    ASSERT_EQ(target->ImageSection.affineTrans[4], -0.2);
    ASSERT_EQ(Zudiruv_RecognizeTarget_d(&*device, target.get()), 1);
    EXPECT_EQ(target->Positions_Valid, 1);

    int status = -1;
    // The script starts from the centres that recognition wrote out, so the exact comparison tests
    // only the step from pixels to table units. The comparison with `truth` further down tests the
    // centres themselves.
    const std::string recomputed = tessora::test::RunTool("/usr/bin/python3 " TESSORA_SOURCE_DIR
                                                          "/tests/checkers/patch_positions.py "
                                                              + (work / "Output/image/patch_centers.txt") + values,
                                                          &status);
    ASSERT_EQ(status, 0);
    std::istringstream lines(recomputed);
    const double a[6] = {0.3, 2.5, 100.5, 2.5, -0.2, 50.25};
    int k = 0;
    for (std::string line; std::getline(lines, line); ++k) {
        // Guards the array access: 6 x 8 patches make 48, so the last valid index is 47. The count
        // after the loop catches too few lines.
        ASSERT_LT(k, 48);
        int x = 0, y = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d,%d", &x, &y), 2);
        EXPECT_EQ(target->Patch_Positions[k].x, x) << "patch " << k + 1;
        EXPECT_EQ(target->Patch_Positions[k].y, y) << "patch " << k + 1;
        // And where the patch truly lies: 2 pixels are about 5 table units here.
        const double cx = truth["centres"][k][0].asDouble();
        const double cy = truth["centres"][k][1].asDouble();
        // A centre at (100, 200) gives x = 30 + 500 + 100.5 = 630.5 and y = 250 - 40 + 50.25 =
        // 260.25. Two pixels along the stronger axis move a result by 2 x 2.5 = 5 units; the other
        // 0.5 allows for whole-number positions.
        EXPECT_NEAR(x, a[0] * cx + a[1] * cy + a[2], 5.5) << "patch " << k + 1;
        EXPECT_NEAR(y, a[3] * cx + a[4] * cy + a[5], 5.5) << "patch " << k + 1;
    }
    EXPECT_EQ(k, 48);
}
