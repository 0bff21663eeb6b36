// Image files: header sizes against PIL, decoding against OpenCV's own codecs, loading images with their calibration metadata, the
// image library check.
#include "VisionTestSupport.h"
#include "../link/LinkTestDevice.h"
#include "vision/ImageFiles.h"

#include "kandrel/camera.h"

#include <json/json.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

using namespace kandrel::vision;
using tessora::test::LinkTestDevice;
using tessora::test::MakeImages;
using tessora::test::ReadWhole;
using tessora::test::RunTool;
using tessora::test::ScratchFolder;

namespace {

// Parses a whole file as JSON. The stream operator throws on malformed text, so a broken file ends
// the test with an exception instead of comparing against a null value.
Json::Value ReadJson(const std::string& path)
{
    Json::Value value;
    std::istringstream(ReadWhole(path)) >> value;
    return value;
}

// Keeps the generated pictures in one folder and the device's own working folder in another, so a
// load has to bring the picture across before it can appear under "Input".
class LoadImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The working folder is set before the section is reset, because the section carries an
        // input folder that lies below it.
        std::snprintf(device->paths.s_pZudiruvPath, sizeof device->paths.s_pZudiruvPath, "%s", work.path.c_str());
        device->ResetImage(&target->ImageSection);
    }

    // Generates one picture and returns its path. The check is an EXPECT because gtest's ASSERT
    // macros need a void function; after a failed generation the path still comes back and the
    // failure is recorded. Both segment orders of a variant use the same file name, so the later
    // one replaces the earlier.
    std::string Make(const std::string& variant, bool exifFirst = false)
    {
        const std::string path = files / (variant + ".jpg");
        EXPECT_TRUE(MakeImages("exif " + path + " " + variant + (exifFirst ? " --exif-first" : "")));
        return path;
    }

    // Members are destroyed in reverse order, so the device is gone before the folders it points
    // into.
    ScratchFolder work;
    ScratchFolder files;
    LinkTestDevice device;
    std::unique_ptr<ZudiruvTarget> target = std::make_unique<ZudiruvTarget>();
};

} // namespace

TEST(ImageFiles, SizeFromTheHeaderAgreesWithPil)
{
    ScratchFolder folder;
    ASSERT_TRUE(MakeImages("formats " + folder.path));
    // Maps each file name to a pair, width first and height second.
    const Json::Value truth = ReadJson(folder / "formats.json");
    for (const std::string& name : truth.getMemberNames()) {
        int width = 0;
        int height = 0;
        ASSERT_TRUE(readImageSize((folder / name).c_str(), &width, &height)) << name;
        EXPECT_EQ(width, truth[name][0].asInt()) << name;
        EXPECT_EQ(height, truth[name][1].asInt()) << name;
    }
    const std::string exifFirst = ReadWhole(folder / "exiffirst.jpg");
    // FF D8 starts a JPEG and FF E1 opens an application segment. Without this check, a generator
    // that stopped putting Exif first would quietly take away the case where the size lies behind
    // that segment.
    ASSERT_EQ(exifFirst.substr(0, 4), "\xFF\xD8\xFF\xE1") << "the Exif segment comes first";
    int width = 0;
    int height = 0;
    EXPECT_FALSE(readImageSize((folder / "short.bin").c_str(), &width, &height)) << "23 bytes have no size";
    EXPECT_FALSE(readImageSize((folder / "none").c_str(), &width, &height));
    EXPECT_FALSE(readImageSize((folder / "formats.json").c_str(), &width, &height));
}

TEST(ImageFiles, OversizedFilesAndImagesAreRefused)
{
    ScratchFolder folder;
    {
        // The inner block closes the stream, so the byte is written out before the file is read
        // below.
        std::ofstream big(folder / "big.bin", std::ios::binary);
        // Seeking to the limit and writing one byte gives a length of limit + 1, the smallest size
        // that is over it.
        big.seekp(static_cast<std::streamoff>(kMaxImageFileBytes));
        big.put('x');
    }
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(readFileBytes((folder / "big.bin").c_str(), bytes), EFBIG);
    EXPECT_TRUE(bytes.empty());
    // A PNG header claiming 60000 x 60000 pixels is not handed to the decoder.
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                     0, 0, 0xEA, 0x60, 0, 0, 0xEA, 0x60, 8, 2, 0, 0, 0};
    cv::Mat image;
    std::string error;
    // Each dimension is 00 00 EA 60, which is 234 * 256 + 96 = 60000. The 29 bytes end with the
    // header fields and hold no pixel data, so an error about the size shows that the refusal came
    // from the header.
    EXPECT_FALSE(DecodeImage(png, DecodeColour::Native, image, error));
    EXPECT_EQ(error, "the image size 60000 x 60000 is out of range");
}

// The library's own JPEG and PNG decoding gives the pixels OpenCV's decoders give, for every kind of
// file a camera or a user may hand it; broken files fail with a reason.
TEST(ImageFiles, DecodingAgreesWithOpenCvsCodecs)
{
    ScratchFolder folder;
    ASSERT_TRUE(MakeImages("codecs " + folder.path));
    const Json::Value names = ReadJson(folder / "codecs.json");
    // An empty list would let the loop below pass without decoding anything.
    ASSERT_GE(names.size(), 10u);
    for (const auto& entry : names) {
        const std::string name = entry.asString();
        std::vector<std::uint8_t> bytes;
        ASSERT_EQ(readFileBytes((folder / name).c_str(), bytes), 0) << name;
        // This matrix borrows the vector's memory without copying it, so the vector may only be
        // shortened after the last imdecode of the round.
        const cv::Mat encoded(1, static_cast<int>(bytes.size()), CV_8UC1, bytes.data());
        const struct {
            // IMREAD_ANYCOLOR keeps grey files at one channel but, without IMREAD_ANYDEPTH,
            // reduces deeper samples to 8 bits; Native is held to the same result.
            DecodeColour ours;
            int theirs;
        } modes[] = {{DecodeColour::Native, cv::IMREAD_ANYCOLOR}, {DecodeColour::Grey, cv::IMREAD_GRAYSCALE}};
        for (const auto& mode : modes) {
            cv::Mat image;
            std::string error;
            ASSERT_TRUE(DecodeImage(bytes, mode.ours, image, error)) << name << ": " << error;
            const cv::Mat expected = cv::imdecode(encoded, mode.theirs);
            // Type and size are asserted first because cv::norm throws on matrices that differ in
            // either.
            ASSERT_EQ(image.type(), expected.type()) << name;
            ASSERT_EQ(image.size(), expected.size()) << name;
            EXPECT_EQ(cv::norm(image, expected, cv::NORM_INF), 0.0) << name << " mode " << mode.theirs;
        }
        cv::Mat eighth;
        std::string error;
        // The reduced decoding must succeed for every listed file, but its pixels are compared
        // only for JPEG.
        ASSERT_TRUE(DecodeImage(bytes, DecodeColour::GreyEighth, eighth, error)) << name;
        if (name.ends_with(".jpg")) {
            const cv::Mat expected = cv::imdecode(encoded, cv::IMREAD_REDUCED_GRAYSCALE_8);
            EXPECT_EQ(eighth.size(), expected.size()) << name;
            EXPECT_EQ(cv::norm(eighth, expected, cv::NORM_INF), 0.0) << name;
        }
        // Cut short, the file is refused with a reason and no pixels.
        bytes.resize(bytes.size() / 2);
        cv::Mat cut;
        // Cleared so that the text checked below can only come from the call that fails.
        error.clear();
        EXPECT_FALSE(DecodeImage(bytes, DecodeColour::Native, cut, error)) << name;
        EXPECT_TRUE(cut.empty()) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
}

// What the library writes, OpenCV reads back as the same picture.
TEST(ImageFiles, EncodedJpegReadsBackAsThePicture)
{
    cv::Mat picture(120, 160, CV_8UC3);
    // Blue follows x up to 159 and green follows 2 * y up to 238, so neither wraps in a byte, and
    // the smooth ramps lose little in JPEG compression.
    for (int y = 0; y < picture.rows; ++y)
        for (int x = 0; x < picture.cols; ++x)
            picture.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uchar>(x), static_cast<uchar>(y * 2), 128);
    for (const cv::Mat& image : {picture, cv::Mat(picture.rows, picture.cols, CV_8UC1, cv::Scalar(77))}) {
        std::vector<unsigned char> encoded;
        ASSERT_TRUE(EncodeJpeg(image, 95, encoded));
        // IMREAD_UNCHANGED keeps the channel count, so a grey picture written as colour would fail
        // the type check.
        const cv::Mat back = cv::imdecode(encoded, cv::IMREAD_UNCHANGED);
        ASSERT_EQ(back.type(), image.type());
        // JPEG is lossy even at quality 95, so each channel value may be off by less than 8.
        EXPECT_LT(cv::norm(back, image, cv::NORM_INF), 8.0);
    }
    std::vector<unsigned char> encoded;
    EXPECT_FALSE(EncodeJpeg(cv::Mat(4, 4, CV_16UC1), 95, encoded));
    EXPECT_FALSE(EncodeJpeg(cv::Mat(), 95, encoded));
}

TEST_F(LoadImageTest, StepOneAndThreeFillTheSectionAsTheMetadataSay)
{
    for (const char* variant : {"step1", "step3", "nocode0"}) {
        for (bool exifFirst : {false, true}) {
            SCOPED_TRACE(std::string(variant) + (exifFirst ? " exif-first" : ""));
            const std::string path = Make(variant, exifFirst);
            // Option -s3 prints the bare value, so the first seven characters are the start of the
            // JSON itself.
            ASSERT_EQ(RunTool("exiftool -s3 -UserComment " + path).substr(0, 7), "{\"img\":");
            const Json::Value img = ReadJson(files / (std::string(variant) + ".json"))["metadata"]["img"];
            const bool calibrated = img["calibration_points"]["code"].asInt() >= 1;
            // A result of 4 is no failure here: without a calibration code of at least 1 the
            // section is still filled, as the checks below require.
            EXPECT_EQ(Zudiruv_LoadImage_d(path.c_str(), target.get(), &*device), calibrated ? 1 : 4);
            const ZudiruvImageSection& s = target->ImageSection;
            EXPECT_EQ(ReadWhole(work / "Input/image.jpg"), ReadWhole(path));
            EXPECT_STREQ(s.imageFileName, "image.jpg");
            EXPECT_EQ(s.resolution, img["resolution"].asDouble());
            const char* affine[] = {"00", "01", "02", "10", "11", "12"};
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(s.affineTrans[i], img["affineTrans"][affine[i]].asDouble()) << affine[i];
            // The points lie flat in pairs; the second values, at indexes 1, 3, 5 and 7, are 200
            // to 203.
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(s.calibrationPoints[2 * i + 1], 200 + i);
            EXPECT_EQ(s.calibrationCode, img["calibration_points"]["code"].asInt());
            if (img["image_step"].asInt() == 1) {
                EXPECT_EQ(s.imageMode, 1);
                EXPECT_EQ(s.imageWidth, 640u);
                EXPECT_EQ(s.imageHeight, 480u);
                // The nine values form a 3 x 3 matrix stored by rows: row 1, column 2 is index 3 *
                // 1 + 2 = 5, and index 8 is the last element.
                EXPECT_EQ(s.perspectiveTrans[5], img["perspectiveTrans"]["12"].asDouble());
                EXPECT_EQ(s.perspectiveTrans[8], 1.0);
            } else {
                EXPECT_EQ(s.imageMode, 2);
                // All rounds share one target, so these zeros also show that nothing remains from
                // an earlier load that set 640 x 480 and a perspective.
                EXPECT_EQ(s.imageWidth, 0u);
                EXPECT_EQ(s.perspectiveTrans[0], 0.0);
            }
        }
    }
}

TEST_F(LoadImageTest, MissingOrMistypedMetadataFailAndResetTheSection)
{
    for (const char* variant : {"noaffine", "stringnumber", "nometa"}) {
        SCOPED_TRACE(variant);
        const std::string path = Make(variant);
        // Set to a non-zero mode beforehand, so that the 0 expected afterwards proves a reset.
        target->ImageSection.imageMode = 2;
        tessora::test::DebugLog().clear();
        EXPECT_EQ(Zudiruv_LoadImage_d(path.c_str(), target.get(), &*device), 0);
        EXPECT_EQ(target->ImageSection.imageMode, 0);
        EXPECT_EQ(target->ImageSection.resolution, 0.0);
        EXPECT_STREQ(target->ImageSection.imageFileName, "");
        // The reset state is not all zeros: the frame corners become -1 and the input folder stays
        // set.
        EXPECT_EQ(target->ImageSection.frameCorners[0], -1.0f);
        EXPECT_EQ(std::string(target->ImageSection.inputFolder), work.path + "/Input");
        EXPECT_NE(tessora::test::DebugLog().find(path), std::string::npos) << "the reason names the file";
    }
}

TEST_F(LoadImageTest, LoadingFromTheInputFolderItselfAndAMissingFile)
{
    const std::string path = Make("step3");
    ASSERT_EQ(Zudiruv_LoadImage_d(path.c_str(), target.get(), &*device), 1);
    const std::string inPlace = work.path + "/Input/image.jpg";
    // Source and destination are now the same file; a copy that truncated its destination before
    // reading would destroy the picture.
    EXPECT_EQ(Zudiruv_LoadImage_d(inPlace.c_str(), target.get(), &*device), 1) << "no copy onto itself";
    EXPECT_EQ(ReadWhole(inPlace), ReadWhole(path));

    // Cleared so that the code checked below belongs to the load of the missing file.
    device->run.nLastError = 0;
    EXPECT_EQ(Zudiruv_LoadImage_d((files / "none.jpg").c_str(), target.get(), &*device), 0);
    EXPECT_EQ(device->run.nLastError, 0x1102);
}

TEST(ImageLibraries, AMissingLibraryIsNamedWithTheFeature)
{
    LinkTestDevice device;
    // The result is true when a library is missing and false when the check passes.
    EXPECT_FALSE(device->CheckImageLibraries("target recognition"));
    ::setenv("KANDREL_TEST_MISSING_IMAGE_LIBRARY", "libzbar.so.0", 1);
    tessora::test::DebugLog().clear();
    // EXPECT lets the test run on after a failure, so the variable is removed again and cannot
    // affect later tests in this process.
    EXPECT_TRUE(device->CheckImageLibraries("target recognition"));
    ::unsetenv("KANDREL_TEST_MISSING_IMAGE_LIBRARY");
    EXPECT_EQ(device->run.nLastError, 0x1113);
    EXPECT_NE(tessora::test::DebugLog().find("Error: Missing DLL for target recognition: <libzbar.so.0>"),
              std::string::npos)
        << tessora::test::DebugLog();
}
