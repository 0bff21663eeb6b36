// The profile smoothness score: Lab-only uniformity charts, repeatability of device values, and the
// characterisation data of a profile made with Argyll's colprof.
#include "EvaluationTestSupport.h"

#include "evaluationcore/MScore.h"

#include <lcms2.h>

#include <cmath>
#include <sstream>

using evaltest::TempDir;

namespace {

// L is 40 + step * (r + c) with constant a and b, so neighbours in a row and in a column both
// differ by exactly one step. With 10 rows, 20 columns and step 1 the last patch has L = 40 + 9 +
// 19 = 68. LGOROWLENGTH carries the grid shape, without which the rows would be a plain list.
std::string labChart(int rows, int columns, double step)
{
    std::string text = "CGATS.17\nLGOROWLENGTH " + std::to_string(columns) + "\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\n"
        "SAMPLE_ID LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\nNUMBER_OF_SETS " + std::to_string(rows * columns) + "\nBEGIN_DATA\n";
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            text += std::to_string(r * columns + c + 1) + " " + std::to_string(40 + step * (r + c)) + " 1 -2\n";
    return text + "END_DATA\n";
}

// fieldCount must equal the number of names in fields, SAMPLE_ID included: a CMYK chart with Lab
// has 1 + 4 + 3 = 8. No row length is written, so these charts carry no grid shape.
std::string deviceChart(const std::string& fields, int fieldCount, const std::vector<std::string>& rows)
{
    std::string text = "CGATS.17\nNUMBER_OF_FIELDS " + std::to_string(fieldCount) + "\nBEGIN_DATA_FORMAT\n" + fields
        + "\nEND_DATA_FORMAT\nNUMBER_OF_SETS " + std::to_string(rows.size()) + "\nBEGIN_DATA\n";
    for (const std::string& row : rows)
        text += row + "\n";
    return text + "END_DATA\n";
}

// The return value of computeMScore is dropped on purpose of the tests' design: they judge a
// failed read by the flags and numbers left in the result.
MScoreResult score(const std::string& path)
{
    MScoreResult result;
    computeMScore(&result, path.c_str());
    return result;
}

} // namespace

TEST(MScore, UniformChartScoresTheMaximum)
{
    TempDir dir;
    const MScoreResult r = score(dir.write("flat.txt", labChart(10, 20, 0)));
    EXPECT_TRUE(r.hasLab);
    EXPECT_FALSE(r.hasRGB || r.hasCMYK);
    // With step 0 every neighbour difference is zero, which gives 100 plus the constant 0.01 that
    // the next test's formula also adds. The CIEDE2000 variant gets a wider tolerance.
    EXPECT_NEAR(r.mScore, 100.01, 1e-9);
    EXPECT_NEAR(r.mScore2k, 100.01, 1e-5);
}

TEST(MScore, NeighboursOneDeltaEApart)
{
    TempDir dir;
    const MScoreResult r = score(dir.write("steps.txt", labChart(10, 20, 1)));
    // 2 to the power 8/3 is about 6.35, and 100 / 6.35 + 0.01 is about 15.76. The next check holds
    // that number on its own, independent of the formula.
    EXPECT_NEAR(r.mScore, 100 / std::pow(2.0, 8.0 / 3) + 0.01, 1e-4);
    EXPECT_NEAR(r.mScore, 15.76, 0.01);
    // CIEDE2000 weighs a lightness step by its position on the L axis, so the steps are not equal
    // there and only an upper bound is checked.
    EXPECT_LT(r.mScore2k, 100);
    // A Lab-only chart has no device values to group by, so it yields no repeatability.
    EXPECT_DOUBLE_EQ(r.dE_avg, 0);
}

TEST(MScore, RepeatabilityOfCmykAndRgbCharts)
{
    TempDir dir;
    // Rows 1, 3 and 4 repeat paper white with L from 95.0 to 95.6, a spread of 0.6. Rows 2 and 5
    // repeat full cyan with L 55 and 56, a spread of 1.0. Rows 6 and 7 occur once.
    const MScoreResult cmyk = score(dir.write("cmyk.txt",
        deviceChart("SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B", 8,
            {"1 0 0 0 0 95.0 0 -1", "2 100 0 0 0 55 -37 -50", "3 0 0 0 0 95.2 0 -1", "4 0 0 0 0 95.6 0 -1",
                "5 100 0 0 0 56 -37 -50", "6 0 0 0 100 16 0 0", "7 50 50 50 0 50 0 0"})));
    EXPECT_TRUE(cmyk.hasCMYK && cmyk.hasLab);
    EXPECT_NEAR(cmyk.dE_white, 0.6, 1e-5);
    EXPECT_NEAR(cmyk.dE_color, 1.0, 1e-6);
    // The average runs over the repeated groups alone: (0.6 + 1.0) / 2 = 0.8. Counting the two
    // single patches as zero would give 0.4.
    EXPECT_NEAR(cmyk.dE_avg, 0.8, 1e-5);
    EXPECT_NEAR(cmyk.dE_max, 1.0, 1e-6);
    EXPECT_DOUBLE_EQ(cmyk.mScore, 0);

    // Rows 1 and 3 are white and differ by 1 in L; rows 2 and 4 are black and differ by 2 in b.
    // The repeats are not adjacent in the file, so they have to be brought together by device
    // value.
    const MScoreResult rgb = score(dir.write("rgb.txt",
        deviceChart("SAMPLE_ID RGB_R RGB_G RGB_B LAB_L LAB_A LAB_B", 7,
            {"1 255 255 255 96 0 0", "2 0 0 0 10 0 0", "3 255 255 255 97 0 0", "4 0 0 0 10 0 2"})));
    EXPECT_TRUE(rgb.hasRGB);
    EXPECT_NEAR(rgb.dE_white, 1.0, 1e-6); // the white group sorts last and still counts
    EXPECT_NEAR(rgb.dE_black, 2.0, 1e-6);

    // No device value occurs twice, so all five numbers stay at zero. They are distances and
    // cannot cancel out in the sum.
    const MScoreResult unique = score(dir.write("unique.txt",
        deviceChart("SAMPLE_ID RGB_R RGB_G RGB_B LAB_L LAB_A LAB_B", 7, {"1 1 2 3 50 0 0", "2 4 5 6 60 0 0"})));
    EXPECT_DOUBLE_EQ(unique.dE_white + unique.dE_black + unique.dE_color + unique.dE_avg + unique.dE_max, 0);
}

TEST(MScore, UnreadableAndShapelessFilesLeaveTheResultCleared)
{
    TempDir dir;
    // file() only builds the path and creates nothing, so the read meets a file that does not
    // exist.
    const MScoreResult missing = score(dir.file("missing.txt"));
    EXPECT_FALSE(missing.hasLab || missing.hasRGB || missing.hasCMYK);
    const MScoreResult noRows = score(dir.write("norows.txt", labChart(1, 5, 1))); // one row: no neighbour pair
    // The Lab columns were found, so the flag is set although no score could be computed; a score
    // of 0 alone does not tell an unreadable file from a shapeless one.
    EXPECT_TRUE(noRows.hasLab);
    EXPECT_DOUBLE_EQ(noRows.mScore, 0);
}

// A profile made by Argyll's colprof from a chart whose white is measured three times.
TEST(MScore, ProfileFromColprof)
{
    // The shell's "command -v" prints nothing for an unknown program, so empty output means there
    // is nothing to run.
    if (evaltest::run("command -v colprof").empty())
        GTEST_SKIP() << "Argyll's colprof is not installed";
    TempDir dir;
    // colprof writes its profile beside the input, so the fixture is copied to keep the source
    // tree unchanged.
    std::filesystem::copy_file(std::string(TESSORA_SOURCE_DIR) + "/tests/fixtures/evaluation/rgb_repeats.ti3",
        dir.file("press.ti3"));
    int status = -1;
    // colprof takes the base name without an extension: it reads press.ti3 and writes press.icc.
    // The output is discarded, and the && makes a failed cd show in the status too.
    evaltest::run("cd " + dir.path.string() + " && colprof -ql -al press >/dev/null 2>&1", &status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(std::filesystem::exists(dir.file("press.icc")));
    const MScoreResult r = score(dir.file("press.icc"));
    // Scoring a profile leaves its characterisation data beside it, under the profile's name with
    // .tmp added.
    EXPECT_TRUE(std::filesystem::exists(dir.file("press.icc.tmp")));
    EXPECT_TRUE(r.hasRGB && r.hasLab);
    // Argyll keeps device values in percent, so the white group (100/100/100) is no 255/255/255
    // white: it counts in the average and the maximum only.
    EXPECT_DOUBLE_EQ(r.dE_white, 0);
    // Average and maximum are equal when one repeated group supplies both.
    EXPECT_NEAR(r.dE_avg, 0.6, 1e-4);
    EXPECT_NEAR(r.dE_max, 0.6, 1e-4);
    EXPECT_DOUBLE_EQ(r.mScore, 0);
}

// The temporary CGATS file made of a profile's characterisation target: the header the IT8 writer
// gives it and the profile's own text after it. Little CMS reads every column back as the profile
// holds it, names with blanks, non-ASCII names, names that start like numbers and dates included.
TEST(MScore, TheProfileTargetFileReadsBackAsTheProfileHoldsIt)
{
    TempDir dir;
    // The rows cover a quoted blank, UTF-8 bytes, a name that begins with a digit and an unquoted
    // name. A hex escape runs on over every following hex digit: "\xbc" ends here only because "l"
    // is none, so a name with a letter from a to f at that place would need a split literal.
    const std::string target = "CGATS.17\nLGOROWLENGTH 2\nNUMBER_OF_FIELDS 6\nBEGIN_DATA_FORMAT\n"
                               "SAMPLE_ID SAMPLE_NAME DATE_MEASURED LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
                               "NUMBER_OF_SETS 4\nBEGIN_DATA\n"
                               "1 \"Patch 1\" \"2026-12-15T19:11:19\" 50 1 -2\n"
                               "2 \"M\xc3\xbcller\" \"2026-12-15T19:11:20\" 51 1 -2\n"
                               "3 \"2A1\" \"2026-12-15T19:11:21\" 52 1 -2\n"
                               "4 plain \"2026-12-15T19:11:22\" 53 1 -2\nEND_DATA\n";
    // The sRGB profile serves as a carrier; the text in its characterisation tag is what the test
    // is about.
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    ASSERT_NE(profile, nullptr);
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    ASSERT_TRUE(cmsMLUsetASCII(text, cmsNoLanguage, cmsNoCountry, target.c_str()));
    ASSERT_TRUE(cmsWriteTag(profile, cmsSigCharTargetTag, text));
    // cmsWriteTag stores its own duplicate, so the text can be freed before the profile is saved.
    cmsMLUfree(text);
    ASSERT_TRUE(cmsSaveProfileToFile(profile, dir.file("target.icc").c_str()));
    cmsCloseProfile(profile);

    // Scoring comes first because it creates target.icc.tmp, which the dump then reads.
    const MScoreResult r = score(dir.file("target.icc"));
    EXPECT_TRUE(r.hasLab);
    int status = -1;
    const std::string dump = evaltest::run(std::string(IT8DUMP_PATH) + " '" + dir.file("target.icc.tmp") + "'", &status);
    ASSERT_EQ(status, 0) << dump;
    // The embedded text has no ORIGINATOR, so this line can only come from the header put in front
    // of it.
    EXPECT_NE(dump.find("property ORIGINATOR=QUENVARI electronics\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("sets 4\n"), std::string::npos) << dump;
    // The expected values are separated by tabs and have lost their quotes. "2A1" must come back
    // whole and not as a number 2 with a remainder.
    for (const char* row : {"row 1\tPatch 1\t2026-12-15T19:11:19\t50\t1\t-2\n",
                            "row 2\tM\xc3\xbcller\t2026-12-15T19:11:20\t51\t1\t-2\n",
                            "row 3\t2A1\t2026-12-15T19:11:21\t52\t1\t-2\n",
                            "row 4\tplain\t2026-12-15T19:11:22\t53\t1\t-2\n"})
        EXPECT_NE(dump.find(row), std::string::npos) << row << dump;
}
