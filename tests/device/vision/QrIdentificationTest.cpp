// QR identification on generated camera images, checked against zbarimg; the key values of a QR
// text; the outcome texts and the preview reply of auto-positioning.
#include "VisionTestSupport.h"
#include "../link/LinkTestDevice.h"
#include "vision/AutoPositioningOutcome.h"
#include "vision/ImageFiles.h"
#include "vision/qr/QrReader.h"

#include "kandrel/camera.h"

#include <json/json.h>

using namespace kandrel::vision;
using tessora::test::LinkTestDevice;
using tessora::test::MakeImages;
using tessora::test::ReadWhole;
using tessora::test::ScratchFolder;

namespace {

// Draws QR images into a scratch folder, has the device's identification read them back, and
// compares the record's text fields, the text file and the last error with what was drawn. SetUp
// makes the scratch folder the device's working path, so Capture has to run before an
// identification that is meant to find a code. One target serves a whole test, and a later
// identification therefore meets the fields and the file of the one before it. The
// auto-positioning tests at the end work on fixed codes and reply strings and do without this
// fixture.
class IdentificationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::snprintf(device->paths.s_pZudiruvPath, sizeof device->paths.s_pZudiruvPath, "%s", work.path.c_str());
        Zudiruv_ResetImage_d(target.get(), &*device);
    }

    // Generates a camera image into the input folder, as a capture leaves it.
    Json::Value Capture(const std::string& arguments)
    {
        // No error if the folder is already there, so a test may capture several images in a row.
        std::filesystem::create_directories(work / "Input");
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(MakeImages("qr " + (work / "Input/image.jpg") + " " + arguments));
        std::snprintf(target->ImageSection.imageFileName, sizeof target->ImageSection.imageFileName, "image.jpg");
        Json::Value truth;
        // jsoncpp throws on text that does not parse, so a broken truth file ends the test here
        // instead of giving empty expectations.
        std::istringstream(ReadWhole(work / "Input/image.json")) >> truth;
        return truth;
    }

    std::string QrFile() { return ReadWhole(work / "targetIdentification/qr_code.txt"); }

    ScratchFolder work;
    LinkTestDevice device;
    std::unique_ptr<ZudiruvTarget> target = std::make_unique<ZudiruvTarget>();
};

} // namespace

TEST_F(IdentificationTest, CodeInItsBandIsReadAndKeptAsZbarimgReadsIt)
{
    // The trailing 1 is the band the code is drawn in, the same number the identification is asked
    // for below.
    const Json::Value truth = Capture("'JN=job42%PN=3' 1");
    std::string zbar = truth["zbarimg"].asString();
    // Guards the pop_back below, which is undefined on an empty string.
    ASSERT_FALSE(zbar.empty());
    zbar.pop_back(); // zbarimg's line end
    EXPECT_EQ(Zudiruv_TargetIdentification_d(&*device, target.get(), 1), 1);
    EXPECT_EQ(QrFile(), zbar);
    EXPECT_STREQ(target->Image_QR_Text, "JN=job42%PN=3");
    EXPECT_STREQ(target->QR_Code_Text, "JN=job42%PN=3");

    char job[ZUDIRUV_IMAGE_QR_LEN] = "untouched";
    // The value runs from behind the key to the next '%' or the end of the text: "JN=" gives
    // "job42" and "PN=" gives "3".
    EXPECT_EQ(Zudiruv_ReadParamQrString(target->Image_QR_Text, job, "JN="), 1);
    EXPECT_STREQ(job, "job42");
    EXPECT_EQ(Zudiruv_ReadParamQrString_d(&*device, target->Image_QR_Text, job, "PN="), 1);
    EXPECT_STREQ(job, "3");
    // A key that is not in the text gives 0 and leaves the buffer alone, so the "3" of the
    // previous call must still be there.
    EXPECT_EQ(Zudiruv_ReadParamQrString(target->Image_QR_Text, job, "XX="), 0);
    EXPECT_STREQ(job, "3");

    // The whole image finds it too; the top third does not, and the old result goes.
    EXPECT_EQ(Zudiruv_TargetIdentification_d(&*device, target.get(), 0), 1);
    EXPECT_EQ(Zudiruv_TargetIdentification_d(&*device, target.get(), 5), 0);
    EXPECT_STREQ(target->Image_QR_Text, "");
    EXPECT_FALSE(std::filesystem::exists(work / "targetIdentification/qr_code.txt"));
}

TEST_F(IdentificationTest, GreyImageAndEveryBand)
{
    for (int band = 1; band <= 5; ++band) {
        SCOPED_TRACE(band);
        // The band number is part of the text, so a result left over from the previous round
        // cannot pass for this one.
        Capture("'JN=grey%PN=" + std::to_string(band) + "' " + std::to_string(band) + " --grey");
        EXPECT_EQ(Zudiruv_TargetIdentification_d(&*device, target.get(), band), 1);
        EXPECT_EQ(std::string(target->Image_QR_Text), "JN=grey%PN=" + std::to_string(band));
        // The same image searched in a band without the code must give nothing: band 5 for codes
        // in 1 to 4, band 1 for the code in 5.
        EXPECT_EQ(Zudiruv_TargetIdentification_d(&*device, target.get(), band == 5 ? 1 : 5), 0);
    }
}

TEST_F(IdentificationTest, LongCodeIsCutInTheFieldsAndWholeInTheFile)
{
    std::string digits;
    // Each run of ten holds every digit once, and i / 10 shifts the next run by one: 0741852963,
    // then 1852963074. A QR code takes at most 7089 digits, so 7000 is close to the largest there
    // is.
    for (int i = 0; i < 7000; ++i)
        digits += static_cast<char>('0' + (i * 7 + i / 10) % 10);
    Capture(digits + " 3 --module 4");
    ASSERT_EQ(Zudiruv_TargetIdentification_d(&*device, target.get(), 3), 1);
    EXPECT_EQ(QrFile(), digits);
    // One character less than the size, which leaves room for the terminator.
    EXPECT_EQ(std::string(target->Image_QR_Text), digits.substr(0, ZUDIRUV_IMAGE_QR_LEN - 1));
    EXPECT_EQ(std::string(target->QR_Code_Text), digits.substr(0, ZUDIRUV_IMAGE_QR_LEN - 1));
    // Eight spare bytes, filled with 'x', show a write past the end.
    char value[ZUDIRUV_IMAGE_QR_LEN + 8];
    std::memset(value, 'x', sizeof value);
    // The first three digits, "074", serve as the key. No '%' follows, so the value would be the
    // remaining 6997 digits and has to be cut.
    ASSERT_EQ(Zudiruv_ReadParamQrString(digits.c_str(), value, digits.substr(0, 3).c_str()), 1);
    EXPECT_EQ(std::strlen(value), static_cast<std::size_t>(ZUDIRUV_IMAGE_QR_LEN - 1));
    // The terminator sits at index ZUDIRUV_IMAGE_QR_LEN - 1, so this is the first byte behind it.
    EXPECT_EQ(value[ZUDIRUV_IMAGE_QR_LEN], 'x') << "nothing written past the documented size";
}

TEST_F(IdentificationTest, WashedOutCodeIsReadByThePreparedAttempts)
{
    const Json::Value truth = Capture("'JN=soft%PN=2' 2 --module 6 --blur 2");
    EXPECT_EQ(truth["zbarimg"].asString(), "") << "a plain scan does not read it";
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(readFileBytes((work / "Input/image.jpg").c_str(), bytes), 0);
    std::string error;
    EXPECT_EQ(readQrCode(2, bytes, "image.jpg", work.path, -1, -1, -1, -1, error), "JN=soft%PN=2");
    EXPECT_TRUE(std::filesystem::exists(work / "clahe.jpg")) << "read after the first attempt failed";
    EXPECT_EQ(error, "");
    EXPECT_EQ(Zudiruv_TargetIdentification_d(&*device, target.get(), 2), 1);
}

TEST_F(IdentificationTest, UnreadableImageAndCropBounds)
{
    std::string error;
    EXPECT_EQ(readQrCode(1, {'n', 'o'}, "x.jpg", work.path, -1, -1, -1, -1, error), "");
    EXPECT_EQ(error, "Image 'x.jpg'can not be loaded.");

    // Cleared first, so the code checked below comes from this call.
    device->run.nLastError = 0;
    EXPECT_EQ(Zudiruv_TargetIdentification_d(&*device, target.get(), 1), 0) << "no image file";
    EXPECT_EQ(device->run.nLastError, 0x1102);

    // Bounds in either order, beyond the image or -1, give the image's edges.
    const Json::Value truth = Capture("'JN=box' 1");
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(readFileBytes((work / "Input/image.jpg").c_str(), bytes), 0);
    const int left = truth["box"][0].asInt() - 10;
    const int top = truth["box"][1].asInt() - 10;
    // The bounds are x, y, x, y. Here the two x bounds are swapped and 5000 and 9000 are meant to
    // lie beyond the image, which leaves the area from (left, top) to the far corner.
    EXPECT_EQ(readQrCode(1, bytes, "i", work.path, 5000, top, left, 9000, error), "JN=box");
    EXPECT_EQ(readQrCode(1, bytes, "i", work.path, 0, 0, left, 4000, error), "") << "the code lies right of the crop";
}

TEST(AutoPositioningOutcome, TextsByCodeAndFirmware)
{
    auto target = std::make_unique<ZudiruvTarget>();
    // Code 3 is missing here because its text depends on the third argument; it is checked below
    // on both sides of the change, at 628 and 629. Codes outside the table's range, -1 and 7, are
    // still stored but give an empty text.
    const std::pair<int, const char*> table[] = {
        {0, "Autopositioning failed"},
        {1, "Autopositioning with sensing unit successful"},
        {2, "Autopositioning with sensing unit failed, spectral unit autopositioning successful"},
        {4, "Autopositioning with spectral unit failed, sensing unit autopositioning successful"},
        {5, "Autopositioning lines detected on image"},
        {6, "Target corners detected on image"},
        {-1, ""},
        {7, ""},
    };
    for (auto [code, text] : table) {
        autoPositioningResultText(*target, code, 700);
        EXPECT_EQ(target->Autopos_Result_Code, code);
        EXPECT_STREQ(target->Autopos_Result_Text, text);
    }
    autoPositioningResultText(*target, 3, 628);
    EXPECT_STREQ(target->Autopos_Result_Text, "Autopositioning successful");
    autoPositioningResultText(*target, 3, 629);
    EXPECT_STREQ(target->Autopos_Result_Text, "Spectral unit autopositioning successful");
}

TEST(AutoPositioningOutcome, PreviewReplyAndFileName)
{
    LinkTestDevice device;
    ScratchFolder folder;
    std::snprintf(device->paths.s_pZudiruvPath, sizeof device->paths.s_pZudiruvPath, "%s", folder.path.c_str());
    EXPECT_EQ(device->FetchAPPreviewImage("AP=1,2\rPVI=1,\\root\\preview.jpg"), 0) << "no blank after the path";
    EXPECT_EQ(device->FetchAPPreviewImage("AP=1,2\r"), 0);
    device->DeleteAPPreviewImage(); // a missing file is no error
    EXPECT_EQ(tessora::test::DebugLog().find("Deleting"), std::string::npos);
    char name[300];
    // 17 is the length of "/imagePreview.jpg".
    EXPECT_EQ(Zudiruv_GetAPPreviewImageFilename_d(&*device, name, sizeof name),
              static_cast<int>(folder.path.size() + 17));
    EXPECT_EQ(std::string(name), folder.path + "/imagePreview.jpg");
    // Eight bytes hold seven characters and the terminator, so the name is cut to the first seven
    // of the path.
    char small[8];
    Zudiruv_GetAPPreviewImageFilename_d(&*device, small, sizeof small);
    EXPECT_EQ(std::string(small), folder.path.substr(0, 7));
}
