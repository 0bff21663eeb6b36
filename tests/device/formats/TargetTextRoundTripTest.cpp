// Writing a target as text and reading it back.
#include "TargetTextFixture.h"

#include "formats/TargetText.h"

#include <fstream>
#include <sstream>

namespace {

// Reads a full job, renders the target as text, and compares that with the expected string; the
// text is then parsed and rendered again and must come out the same. Further tests cover the
// defaults that rendering fills in and values that would not fit the line format. The slope factor
// is handed to the renderer separately, because parsing stores it in the device and not in the
// target. Fixtures are read in binary mode, so their line ends reach the parser unchanged.
std::string ReadFixture(const char* name)
{
    std::ifstream in(std::string(TESSORA_SOURCE_DIR) + "/tests/fixtures/target/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The full job as written back: in the writer's order, the reference patch left out, the
// derived and normalised values in place.
const char* const kRendered =
    "Zudiruv_xy_version=2\n"
    "File_Format=QUENVARI - Vertical\n"
    "Patches_X=6\nPatches_Y=4\nNumber_of_Patches=22\nNumber_of_Pages=2\n"
    "Target_Size_X=210\nTarget_Size_Y=297\n"
    "MT\n"
    "Illuminant=D65\nObserver=10\nDensity=Status T\n"
    "Save_Spectral=1\nSave_Lab=0\nSave_XYZ=1\nSave_Density=0\nSave_CxF=1\n"
    "Fast_Measuring_Mode=2\nUse_AutoPositioning=0\nUse_AutoRecognition=1\nUse_AutoPositioning_Lines=0\n"
    "Run_Profiler=1\nCloud_Connection=1\n"
    "Reference_File_Name=/data/ref/FOGRA51.txt\nQuality_Control=1\n"
    "Control_Reference_File=/data/ref/control.txt\nControl_Settings_File=/data/vlt/settings.xml\n"
    "Profile_File_Name=/data/icc/out.icc\nTarget_Image_Preview=/data/preview/chart.png\n"
    "Spot_Measurement_Mode=1\nSpot_Measurement=1\nDisplay_Values=33\n"
    "Number_of_Measurements_per_Patch_y=2\nDistance_of_Measurements_per_Patch_y=12\n"
    "Number_of_Measurements_per_Patch_x=3\nDistance_of_Measurements_per_Patch_x=14\n"
    "Average_Method=2\nTarget_Header_Size=18\nAutoPositioning_Mode=106\n"
    "Continuous_Measurement_Mode=1\nContinuous_Measurement_Page=2\nSave_Continuous_Measurement=1\n"
    "Continuous_Measurement_Delay=250\nCF_Option=3\nCalibration_Frequency=5\nMeasuring_Aperture=2\n"
    "Slope_Factor=1.125\nJob_protection=1\nMeasurement_Condition=M0,M1,M2\n"
    "Output_File_Name=/data/out/chart A\nOutput_File_Name_Ext=cgats\nLast_Storage_Path=/data/out\n"
    "Translucency_Mode=1\nTranslucency_IntTime=1500\nSave_Debug=1\n"
    "Patch_Size_X_mm=6.25\nPatch_Size_Y_mm=7.50\nSeparator_Size_X_mm=0.50\nSeparator_Size_Y_mm=0.00\n"
    "Target_Type=2\nIgnore_TargetLines=P1L1T0R0B0F1,P2L0T1R0B0F0\nUse_QrCode=1\nAutoposLinesInverted=1\n"
    "CustomTextInOutputFile=Measured in room 2 = the lab\nTransmission_Workflow=1\n"
    "Light_Box_Illumination=/data/lightbox/D50 box.txt\nSubstrate_Zudiruv=/data/substrate/film.txt\n";

TEST_F(TargetTextTest, FullJobRendersInOrderAndRoundTrips)
{
    ASSERT_EQ(Parse(ReadFixture("full-job.txt")), 1);
    const std::string first = kandrel::RenderTargetText(*target, device->measuring.s_ZudiruvData.Slope_Factor);
    // This pins the order of the keys and the decimals of each number, such as 6.25 for a patch
    // size and 1.125 for the slope.
    EXPECT_EQ(first, kRendered);

    ASSERT_EQ(Parse(first, "again.txt"), 1);
    const std::string second = kandrel::RenderTargetText(*target, device->measuring.s_ZudiruvData.Slope_Factor);
    // An equal second text shows that the fixed decimals lose nothing more on the way back, and
    // that each name written is one the parser reads as the same value.
    EXPECT_EQ(second, first);
}

TEST_F(TargetTextTest, PresetTargetFillsDefaultsWhenRendered)
{
    ASSERT_EQ(device->ParseFile(target.get(), nullptr), 1);
    // The format is emptied by hand because the presets fill it in, and rendering picks its own
    // default only for an empty one.
    target->File_Format[0] = '\0';
    target->Reference_Patch = 4;
    const std::string text = kandrel::RenderTargetText(*target, 1.0);
    // Rendering also writes to the target: the defaults chosen for the format and the line flags
    // are stored there, so they are checked in the record after the call.
    EXPECT_STREQ(target->File_Format, "QUENVARI - Horizontal (default)");
    EXPECT_STREQ(target->Ignore_TargetLines, "P1L0T0R0B0F1");
    EXPECT_NE(text.find("\nMR\nIlluminant=D50\nObserver=2\nDensity=Status A\n"), std::string::npos);
    EXPECT_NE(text.find("\nSlope_Factor=1.000\n"), std::string::npos);
    // A reference patch that is set gets a line of its own between the measurement condition and
    // the translucency mode.
    EXPECT_NE(text.find("\nMeasurement_Condition=M0\nReference_Patch=4\nTranslucency_Mode=0\n"), std::string::npos);
    // The search also covers Output_File_Name_Ext, which begins with the same letters. Neither
    // line is written for an empty name.
    EXPECT_EQ(text.find("Output_File_Name"), std::string::npos);
}

TEST_F(TargetTextTest, RenderEdges)
{
    ASSERT_EQ(device->ParseFile(target.get(), nullptr), 1);
    // 9 and -1 match no name, so rendering has to fall back to A and Status A and must not look
    // beyond its names.
    target->Illuminant = 9;
    target->Density = -1;
    // Written as it is, the line break would start a new line, and reading the text back would set
    // Patches_X to 99. The value has to end at the break.
    std::strcpy(target->Reference_File_Name, "a.txt\nPatches_X=99");
    const std::string text = kandrel::RenderTargetText(*target, 1.0);
    EXPECT_NE(text.find("\nIlluminant=A\n"), std::string::npos);
    EXPECT_NE(text.find("\nDensity=Status A\n"), std::string::npos);
    EXPECT_NE(text.find("\nReference_File_Name=a.txt\nQuality_Control"), std::string::npos);
    EXPECT_EQ(text.find("Patches_X=99"), std::string::npos);

    std::strcpy(target->File_Format, "SMI_Group");
    // For this format nothing is rendered, and the caller gets an empty text.
    EXPECT_EQ(kandrel::RenderTargetText(*target, 1.0), "");
}

} // namespace
