/*
 * Compares RGB to Lab conversion with Little CMS's own tool and checks when the shared transform
 * handles are built, kept and released. The handles are static, so the fixture creates them before
 * each test and releases them afterwards; without that release a handle loaded by one test would
 * still be there for the next. Tests may release them midway, since a later conversion or load
 * builds what it needs.
 */
#include "foundation/ColourTransforms.h"

#include <QProcess>
#include <QStringList>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Little CMS's own command-line tool: sRGB to Lab D50, relative colorimetric.
std::vector<double> transicc(int r, int g, int b)
{
    QProcess process;
    process.start("transicc", {"-i", "*sRGB", "-o", "*Lab", "-t", "1", "-n"});
    process.write(QStringLiteral("%1 %2 %3\n").arg(r).arg(g).arg(b).toLatin1());
    // Ends the tool's input. Without it transicc would wait for another colour and
    // waitForFinished() would run into its time limit.
    process.closeWriteChannel();
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. If the
    // tool does not start, the result is empty and the caller's size check stops the test.
    EXPECT_TRUE(process.waitForFinished(60000));
    const QStringList lines = QString::fromLatin1(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    const QStringList values = lines.isEmpty() ? QStringList() : lines.last().split(' ', Qt::SkipEmptyParts);
    std::vector<double> lab;
    for (const QString& v : values)
        lab.push_back(v.toDouble());
    return lab;
}

class ColourTransformsTest : public ::testing::Test {
protected:
    void SetUp() override { ColourTransforms::createColorTransforms(); }
    void TearDown() override { ColourTransforms::releaseColorTransforms(); }
};

} // namespace

TEST_F(ColourTransformsTest, RgbToLabAgreesWithTransicc)
{
    const int colours[][3] = {{255, 255, 255}, {0, 0, 0}, {255, 0, 0}, {40, 160, 90}, {128, 128, 200}};
    for (const auto& c : colours) {
        SCOPED_TRACE(testing::Message() << c[0] << ' ' << c[1] << ' ' << c[2]);
        const auto expected = transicc(c[0], c[1], c[2]);
        ASSERT_EQ(expected.size(), 3u);
        const auto lab = ColourTransforms::rgbToLab(c[0], c[1], c[2]);
        EXPECT_NEAR(lab.L, expected[0], 0.01);
        EXPECT_NEAR(lab.a, expected[1], 0.01);
        EXPECT_NEAR(lab.b, expected[2], 0.01);
    }
    // The fraction is dropped, not rounded: 255.9 counts as 255. Rounded up it would be 256, whose
    // low 8 bits are 0, and white would lose its red.
    const auto white = ColourTransforms::rgbToLab(255.9, 255, 255);
    EXPECT_NEAR(white.L, 100.0, 0.01);
    EXPECT_NEAR(white.a, 0.0, 0.01);
    // Only the low 8 bits count: 256 reads as 0.
    EXPECT_NEAR(ColourTransforms::rgbToLab(256, 256, 256).L, 0.0, 0.01);
}

TEST_F(ColourTransformsTest, AllSevenTransformsExist)
{
    for (cmsHTRANSFORM t : {ColourTransforms::rgbToLabTransform, ColourTransforms::cmykToLabTransform,
                            ColourTransforms::xyzToLabTransform, ColourTransforms::labToRgbTransform,
                            ColourTransforms::xyzToRgbTransform, ColourTransforms::cmykToRgbTransform,
                            ColourTransforms::rgbToRommTransform})
        EXPECT_NE(t, nullptr);
    double cmyk[4] = {0, 0, 0, 0};
    double lab[3];
    cmsDoTransform(ColourTransforms::cmykToLabTransform, cmyk, lab, 1);
    EXPECT_GT(lab[0], 90.0); // paper white
}

TEST_F(ColourTransformsTest, MultiColourTransformsAreBuiltOnceOnFirstUse)
{
    // The slot is the argument less one, so loading 2 fills slot 1. It must be empty here for the
    // load to prove anything.
    EXPECT_EQ(ColourTransforms::outputCmykSTransform[1], nullptr);
    ColourTransforms::loadOutputCmykProfile(2);
    cmsHTRANSFORM first = ColourTransforms::outputCmykSTransform[1];
    ASSERT_NE(first, nullptr);
    ColourTransforms::loadOutputCmykProfile(2);
    EXPECT_EQ(ColourTransforms::outputCmykSTransform[1], first);
    ColourTransforms::loadOutputCmykProfile(5);
    ColourTransforms::loadOutputCmykProfile(0);
    EXPECT_EQ(ColourTransforms::outputCmykSTransform[0], nullptr);
    // One byte for each of six inks, all zero: bare paper, which must come out light.
    const unsigned char six[6] = {0, 0, 0, 0, 0, 0};
    unsigned char rgb[3];
    cmsDoTransform(first, six, rgb, 1);
    EXPECT_GT(rgb[0], 200);
}

TEST_F(ColourTransformsTest, TheFirstConversionBuildsTheTransformsOnceWhateverThreadAsks)
{
    // SetUp() has already built the transforms, so they are released to let the threads compete
    // for the first build.
    ColourTransforms::releaseColorTransforms();
    ASSERT_EQ(ColourTransforms::labToRgbTransform, nullptr);
    std::vector<std::thread> users;
    std::vector<cmsHTRANSFORM> seen(4, nullptr);
    // Each thread writes only its own element of a vector that is not resized, so no lock is
    // needed; i is captured by value because the loop goes on changing it.
    for (std::size_t i = 0; i < seen.size(); ++i)
        users.emplace_back([&seen, i] {
            ColourTransforms::ensureColorTransforms();
            seen[i] = ColourTransforms::labToRgbTransform;
        });
    for (std::thread& user : users)
        user.join();
    ASSERT_NE(seen[0], nullptr);
    for (cmsHTRANSFORM handle : seen)
        EXPECT_EQ(handle, seen[0]);
    // Released with the main window, built again by the next conversion.
    ColourTransforms::releaseColorTransforms();
    // No create call comes first: rgbToLab() itself has to rebuild the transforms.
    EXPECT_NEAR(ColourTransforms::rgbToLab(255, 255, 255).L, 100.0, 0.01);
    // A six-colour transform needs the sRGB profile of the seven.
    ColourTransforms::releaseColorTransforms();
    ColourTransforms::loadOutputCmykProfile(2);
    EXPECT_NE(ColourTransforms::outputCmykSTransform[1], nullptr);
}
