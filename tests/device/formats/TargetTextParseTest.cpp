// Reading target texts: keys, presets, the head and Job_Text, and the errors.
#include "TargetTextFixture.h"

#include "object/Library.h"
#include "formats/TargetText.h"
#include "kandrel/library.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Drives the target-text parser through the device and checks which target fields, device settings
// and error numbers come out. Two value tables cover single keys and refused texts. The tests
// around them cover the presets, the job text, over-long input, missing files, parsing again into
// a record that already has rows, and the exported functions. Table tests and plain tests share
// one fixture, so each starts with a new device and a zeroed target.
const std::string kVersion = "Zudiruv_xy_version=2\n";

// One row of the key table. The check gets both records because some keys land in the target and
// others in the device's settings.
struct KeyCase {
    // Becomes the last part of the test name, so it has to be unique in the table and free of
    // blanks and punctuation.
    const char* name;
    std::string body; // lines after the version line
    std::function<void(const ZudiruvTarget&, const CZudiruvOperations&)> check;
};

class TargetKeys : public TargetTextTest, public testing::WithParamInterface<KeyCase> {};

// A failed parse ends the test at the ASSERT, so the check sees only a target that was read. The
// error number must stay 0 even for bodies with unknown keys or values out of range.
TEST_P(TargetKeys, Apply)
{
    ASSERT_EQ(Parse(kVersion + GetParam().body), 1);
    EXPECT_EQ(reported, 0);
    GetParam().check(*target, *device);
}

using T = const ZudiruvTarget&;
using D = const CZudiruvOperations&;

// Where a body sets a key twice, the second line tests what happens to the value already there:
// Transmission_Workflow=x leaves the 1, and an empty Control_Settings_File leaves a.xml. Other
// rows pin limits. Number_of_Patches=500 on a 10 by 10 target is cut to 100, and a whole number
// too small for 32 bits ends at INT32_MIN. Condition lists are matched with their letter case:
// M0,M1,M2 sets Three_Conditions, while m0,m1,m2 does not.
INSTANTIATE_TEST_SUITE_P(Table, TargetKeys, testing::Values(
    KeyCase{"LowerCaseKey", "patches_x=7\n", [](T t, D) { EXPECT_EQ(t.Patches_X, 7); }},
    KeyCase{"PrefixKey", "Patches_X_width=7\n", [](T t, D) { EXPECT_EQ(t.Patches_X, 7); }},
    KeyCase{"NoEqualsChangesNothing", "Patches_X 7\n", [](T t, D) { EXPECT_EQ(t.Patches_X, 1); }},
    KeyCase{"UnknownLetter", "Xyz=1\nZudiruv_xy_version=9\n", [](T t, D) { EXPECT_EQ(t.Zudiruv_xy_version, 2); }},
    KeyCase{"IlluminantName", "Illuminant=d50\n", [](T t, D) { EXPECT_EQ(t.Illuminant, 3); }},
    KeyCase{"IlluminantUnknown", "Illuminant=C\nIlluminant=F2\n", [](T t, D) { EXPECT_EQ(t.Illuminant, 1); }},
    KeyCase{"Observer", "Observer=10\n", [](T t, D) { EXPECT_EQ(t.Observer, 1); }},
    KeyCase{"Density", "Density=status e\n", [](T t, D) { EXPECT_EQ(t.Density, 3); }},
    KeyCase{"ConditionNumber", "Measurement_Condition=M5\n",
            [](T t, D) { EXPECT_EQ(t.Measurement_Condition, 5); EXPECT_EQ(t.Three_Conditions, 0); }},
    KeyCase{"ConditionOutOfRange", "Measurement_Condition=M9\n", [](T t, D) { EXPECT_EQ(t.Measurement_Condition, 4); }},
    KeyCase{"ConditionOther", "Measurement_Condition=X\n", [](T t, D) { EXPECT_EQ(t.Measurement_Condition, 4); }},
    KeyCase{"ConditionListLowerCase", "Measurement_Condition=m0,m1,m2\n",
            [](T t, D) { EXPECT_EQ(t.Measurement_Condition, 0); EXPECT_EQ(t.Three_Conditions, 0); }},
    KeyCase{"ConditionList", "Measurement_Condition=M0,M1,M2\n",
            [](T t, D) { EXPECT_EQ(t.Measurement_Condition, 1); EXPECT_EQ(t.Three_Conditions, 1); }},
    KeyCase{"Transmission", "MT\n", [](T t, D d) { EXPECT_EQ(t.Reflection, 0); EXPECT_EQ(d.measuring.MeasuringMode, 0); }},
    KeyCase{"Reflection", "MT\nMR\n", [](T t, D d) { EXPECT_EQ(t.Reflection, 1); EXPECT_EQ(d.measuring.MeasuringMode, 1); }},
    KeyCase{"OtherModeLine", "MT\nMode=3\n", [](T t, D) { EXPECT_EQ(t.Reflection, 0); }},
    KeyCase{"MeasuringAperture", "Measuring_Aperture=3\n", [](T t, D) { EXPECT_EQ(t.Measuring_Aperture, 3); }},
    KeyCase{"TargetSizePair", "AP=210,297\n",
            [](T t, D) { EXPECT_EQ(t.Target_Size_X, 210.0); EXPECT_EQ(t.Target_Size_Y, 297.0); }},
    KeyCase{"AP1Ignored", "AP1=5\n", [](T t, D) { EXPECT_EQ(t.Target_Size_X, 0.0); EXPECT_EQ(t.Target_Size_Y, 0.0); }},
    KeyCase{"ApertureIsNotSize", "Aperture=2\n",
            [](T t, D) { EXPECT_EQ(t.Measuring_Aperture, 2); EXPECT_EQ(t.Target_Size_X, 0.0); }},
    KeyCase{"FourthCorner", "Pos1=10,20,110,20,110,220\n", [](T t, D) {
                // The digit after Pos is kept as the position number: Pos1 gives 1 here and Pos2
                // gives 2 in the next case.
                EXPECT_EQ(t.Pos_Number, 1);
                EXPECT_EQ(t.Corner_X[0], 10); EXPECT_EQ(t.Corner_Y[0], 20);
                EXPECT_EQ(t.Corner_X[2], 110); EXPECT_EQ(t.Corner_Y[2], 220);
                // The line holds three x,y pairs, and the fourth corner is derived from them.
                // Completing the parallelogram gives x = 10 + 110 - 110 = 10 and y = 20 + 220 - 20
                // = 220.
                EXPECT_EQ(t.Corner_X[3], 10); EXPECT_EQ(t.Corner_Y[3], 220);
            }},
    KeyCase{"CornerMissingValues", "Pos2=5,6\n", [](T t, D) {
                // Values missing from the line count as 0. With 5,6 as the only corner, the second
                // x is 0 and the derived fourth x is 5 + 0 - 0 = 5.
                EXPECT_EQ(t.Pos_Number, 2); EXPECT_EQ(t.Corner_X[1], 0); EXPECT_EQ(t.Corner_X[3], 5);
            }},
    KeyCase{"Originator", "Originator=Lab 3\n",
            [](T t, D) { EXPECT_STREQ(t.Originator_Line, "ORIGINATOR          Lab 3\r\n"); }},
    KeyCase{"SpotModeIsFirstMatch", "Spot_Measurement_Mode=2\n",
            [](T t, D) { EXPECT_EQ(t.Spot_Measurement_Mode, 2); EXPECT_EQ(t.Spot_Measurement, 0); }},
    KeyCase{"ContinuousModeClearsCf", "CF_Option=1\nContinuous_Measurement_Mode=1\n", [](T t, D d) {
                // The body sets CF_Option first, so the 0 expected below shows that the later key
                // cleared it, in the target and in the device alike.
                EXPECT_EQ(t.Continuous_Measurement_Mode, 1); EXPECT_EQ(d.measuring.s_nContinuousMeasurementMode, 1);
                EXPECT_EQ(t.CF_Option, 0); EXPECT_EQ(d.measuring.s_nCFOption, 0);
            }},
    KeyCase{"CfOptionSwitchesCommandLog", "CF_Option=2\n",
            [](T t, D d) { EXPECT_EQ(t.CF_Option, 2); EXPECT_EQ(d.measuring.s_nCFOption, 2); EXPECT_EQ(d.linkSettings.s_bLogCommands, 1); }},
    KeyCase{"DeviceSettings", "Txt_InsertTarget=Put the chart in\nSlope_Factor=1.25\nButton_Connect=0\n", [](T, D d) {
                // These keys belong to the device, so the target argument stays unnamed.
                // Button_Settings is not in the body and must keep its 1 when Button_Connect goes
                // to 0.
                EXPECT_STREQ(d.table.s_pTxt_InsertTarget, "Put the chart in");
                EXPECT_EQ(d.measuring.s_ZudiruvData.Slope_Factor, 1.25);
                EXPECT_EQ(d.table.s_nButton_Connect, 0); EXPECT_EQ(d.table.s_nButton_Settings, 1);
            }},
    KeyCase{"TransmissionWorkflow", "Transmission_Workflow=1\nTransmission_Workflow=x\n",
            [](T t, D) { EXPECT_EQ(t.Transmission_Workflow, 1); }},
    KeyCase{"MeasurementRepeats", "Distance_of_Measurements_per_Patch=15\nNumber_of_Measurements_per_Patch_y=3\n", [](T t, D) {
                // The distance key without an axis sets x and leaves y at 10. The count given for
                // y in turn leaves x at 1.
                EXPECT_EQ(t.Distance_of_Measurements_per_Patch_x, 15); EXPECT_EQ(t.Distance_of_Measurements_per_Patch_y, 10);
                EXPECT_EQ(t.Number_of_Measurements_per_Patch_y, 3); EXPECT_EQ(t.Number_of_Measurements_per_Patch_x, 1);
            }},
    KeyCase{"OutputNameAndExtension", "Output_File_Name_Ext=cgats\nOutput_File_Name=/out/a b\n", [](T t, D) {
                // Keys also match as prefixes, and Output_File_Name is a prefix of
                // Output_File_Name_Ext. If the shorter key were tried first, cgats would end up in
                // the file name. The blank inside the path has to survive.
                EXPECT_STREQ(t.Output_File_Name_Ext, "cgats"); EXPECT_STREQ(t.Output_File_Name, "/out/a b");
            }},
    KeyCase{"RealsInCLocaleOnly", "Patch_Size_X_mm= 6.5\nPatch_Size_Y_mm=6,5\nSeparator_Size_X_mm=inf\n", [](T t, D) {
                // The number ends at the comma, so 6,5 reads as 6.0 and not as 6.5. A leading
                // blank is skipped, and inf is not taken as a size.
                EXPECT_EQ(t.Patch_Size_X_mm, 6.5); EXPECT_EQ(t.Patch_Size_Y_mm, 6.0); EXPECT_EQ(t.Separator_Size_X_mm, 0.0);
            }},
    KeyCase{"IntegerSaturates", "Job_protection=-99999999999\n", [](T t, D) { EXPECT_EQ(t.Job_protection, INT32_MIN); }},
    KeyCase{"PatchCountCapped", "Patches_X=10\nPatches_Y=10\nNumber_of_Patches=500\n",
            [](T t, D) { EXPECT_EQ(t.Number_of_Patches, 100); }},
    KeyCase{"PatchSizeDerived", "AP=210,300\nPatches_X=7\nPatches_Y=10\n", [](T t, D) {
                // 210 over 7 columns and 300 over 10 lines both give 30.0. The counts follow the
                // size in the text, so the division has to wait until both are known.
                EXPECT_EQ(t.Patch_Size_X_mm, 30.0); EXPECT_EQ(t.Patch_Size_Y_mm, 30.0); EXPECT_EQ(t.Separator_Size_X_mm, 0.0);
            }},
    KeyCase{"ContactlessMode", "Fast_Measuring_Mode=2\n", [](T, D d) { EXPECT_EQ(d.measuring.s_nContactlessMode, 1); }},
    KeyCase{"EmptyControlSettingsKeepsValue", "Control_Settings_File=a.xml\nControl_Settings_File=\n",
            [](T t, D) { EXPECT_STREQ(t.Control_Settings_File, "a.xml"); }}),
    [](const auto& info) { return info.param.name; });

TEST_F(TargetTextTest, ThreeLineFile)
{
    // The second line ends in CR LF and the others in LF; both have to read alike.
    ASSERT_EQ(Parse("Zudiruv_xy_version=2\nPatches_X=12\r\nPatches_Y=8\n"), 1);
    EXPECT_EQ(target->Patches_X, 12);
    EXPECT_EQ(target->Patches_Y, 8);
    EXPECT_EQ(target->Number_of_Pages, 1);
    // The text gives no patch count, so it follows from the geometry: 12 x 8 patches on 1 page
    // make 96.
    EXPECT_EQ(target->Number_of_Patches, 96);
    // Without a target size there is nothing to divide by the counts, so the patch sizes stay 0.
    EXPECT_EQ(target->Patch_Size_X_mm, 0.0);
    EXPECT_EQ(target->Patch_Size_Y_mm, 0.0);
    // The job text has two parts. First come the lines up to and including the version line, each
    // followed by a comma and a blank, then the version and the keys, each followed by a comma
    // alone. That is why the version appears twice.
    EXPECT_STREQ(target->Job_Text, "Zudiruv_xy_version=2, Zudiruv_xy_version=2,Patches_X=12,Patches_Y=8,");
    EXPECT_STREQ(target->Job_Name, "job");
    EXPECT_EQ(target->Alloc_Patches, 96);
}

// A text without a version line is no job file: refused, its lines kept in the job text, no key
// applied and no rows allocated (the presets must not pass for a target read).
TEST_F(TargetTextTest, FileWithoutVersionLineIsRefused)
{
    EXPECT_EQ(Parse("Patches_X=12\nPatches_Y=8\n"), 0);
    EXPECT_EQ(reported, 0x1107);
    EXPECT_EQ(target->Patches_X, 1);
    EXPECT_EQ(target->Patches_Y, 1);
    EXPECT_EQ(target->Heap, nullptr);
    // With no version line to end the head, both lines stay in the first part of the job text, and
    // the marker follows them.
    EXPECT_STREQ(target->Job_Text, "Patches_X=12, Patches_Y=8, Invalid Job File");
}

TEST_F(TargetTextTest, PresetsAndDeviceSettings)
{
    // Junk in each byte makes a field that the presets forget show up below. In a zeroed record
    // such a field could pass for a preset of 0 or an empty text.
    std::memset(target.get(), 0x5A, sizeof *target);
    // The junk must not pass for the count of rows already allocated.
    target->Alloc_Patches = 0;
    // Texts in the device outlive a parse, so an old one has to be replaced by its preset as well.
    std::strcpy(device->table.s_pTxt_InsertTarget, "old");
    ASSERT_EQ(Parse(kVersion), 1);
    EXPECT_STREQ(target->File_Format, "QUENVARI");
    EXPECT_STREQ(target->Output_File_Name_Ext, "txt");
    EXPECT_EQ(target->Illuminant, 3);
    EXPECT_EQ(target->Target_Border_Size_X, 33.0);
    EXPECT_EQ(target->Job_protection, -1);
    EXPECT_EQ(target->Use_QrCode, -1);
    EXPECT_EQ(target->Autopos_Result_Code, -1);
    EXPECT_EQ(target->Translucency_IntTime, 1000);
    EXPECT_EQ(target->Patch_Size_Warning, 1);
    EXPECT_EQ(target->Reflection, 1);
    EXPECT_STREQ(target->Instrument_Info, "");
    EXPECT_STREQ(target->QR_Code_Text, "");
    EXPECT_EQ(target->Number_of_Patches, 1);
    EXPECT_EQ(target->Reference_Patch, -1);
    EXPECT_STREQ(target->Originator_Line,
                 (std::string("ORIGINATOR          \"") + Zudiruv_Get_s_pDllVersion() + "\"\r\n").c_str());
    EXPECT_STREQ(device->table.s_pTxt_InsertTarget, "Insert Target");
    EXPECT_EQ(device->table.s_nButton_JobDetails, 1);
    // The record parsed is the one the next calibration works for (until it is given back).
    EXPECT_EQ(device->Protocol.CurrentTarget, target.get());
}

TEST_F(TargetTextTest, JobHeadAndSettingsFile)
{
    // Lines before the version line form the head. The settings file is taken from its tag there,
    // and the name from the Name line.
    ASSERT_EQ(Parse("<VLTSettingsFile>set.xml</VLTSettingsFile>\n<Job>\nName=Foo\n\nZudiruv_xy_version=3\nPatches_X=2\n"), 1);
    EXPECT_STREQ(target->Control_Settings_File, "set.xml");
    // The empty head line is kept too and leaves a lone comma and blank after Name=Foo. In the
    // second part the job's name stands between the version and the first key.
    EXPECT_STREQ(target->Job_Text,
                 "<VLTSettingsFile>set.xml</VLTSettingsFile>, <Job>, Name=Foo, , Zudiruv_xy_version=3, "
                 "Zudiruv_xy_version=3,Name=Foo,Patches_X=2,");
    EXPECT_EQ(target->Zudiruv_xy_version, 3);
}

TEST_F(TargetTextTest, JobTextStopsBeforeItsEnd)
{
    std::string text = kVersion;
    // Each line adds 11 characters to the job text, as in Save_Lab=0 with its comma. 300 of them
    // make 3300, more than the text can hold.
    for (int i = 0; i < 300; ++i)
        text += "Save_Lab=" + std::to_string(i % 2) + "\n";
    text += "Patches_X=4\n";
    ASSERT_EQ(Parse(text), 1);
    const std::size_t length = std::strlen(target->Job_Text);
    EXPECT_LT(length, 2999u);
    // The lower bound shows that the text is filled almost to its end. The version takes 22 + 21 =
    // 43 characters, and 268 whole items bring that to 2991; one more would make 3002.
    EXPECT_GT(length, 2980u);
    EXPECT_EQ(target->Patches_X, 4); // keys apply after Job_Text is full
}

// A line longer than the reader takes is cut: its tail is never read as a line of its own.
TEST_F(TargetTextTest, OverLongLineIsTruncatedNotSplit)
{
    const std::string path(380, 'p');
    const std::string tail = std::string(700, 'x') + "Patches_X=9";
    // The key at the end of the long line must have no effect, while the line after it must still
    // be read as usual.
    ASSERT_EQ(Parse(kVersion + "Light_Box_Illumination=" + path + tail + "\nPatches_Y=3\n"), 1);
    // The field holds 399 characters, so the 380 of the path are followed by the first 19 of the
    // tail.
    EXPECT_EQ(std::strlen(target->Light_Box_Illumination), 399u);
    EXPECT_EQ(std::string(target->Light_Box_Illumination).substr(0, 380), path);
    EXPECT_EQ(target->Patches_X, 1);
    EXPECT_EQ(target->Patches_Y, 3);
}

TEST_F(TargetTextTest, OverLongSubstrateFailsSilently)
{
    // 400 characters are one more than the field takes; the last line of this test shows that 399
    // pass. The failure comes before the next key is applied and before rows are allocated, and it
    // leaves no error number.
    EXPECT_EQ(Parse(kVersion + "Substrate_Zudiruv=" + std::string(400, 's') + "\nPatches_X=4\n"), 0);
    EXPECT_EQ(reported, 0);
    EXPECT_EQ(target->Patches_X, 1);
    EXPECT_EQ(target->Heap, nullptr);
    EXPECT_EQ(Parse(kVersion + "Substrate_Zudiruv=" + std::string(399, 's') + "\n"), 1);
}

// One refused text with the error number it must leave in the device.
struct ErrorCase {
    const char* name;
    std::string text;
    int code;
};

class TargetTextErrors : public TargetTextTest, public testing::WithParamInterface<ErrorCase> {};

// Besides the result and the number, a refused text must leave the target without rows, so a
// caller cannot mistake it for one that was read.
TEST_P(TargetTextErrors, ReportAndAllocateNothing)
{
    EXPECT_EQ(Parse(GetParam().text), 0);
    EXPECT_EQ(reported, GetParam().code);
    EXPECT_EQ(target->Heap, nullptr);
}

// 0x1107 is expected when the text yields no usable version: a 0, a key without a value, no such
// line, or an empty file. 0x1302 is expected once the version has been accepted, for a line with a
// lone M and for 1000 x 1000 = 1,000,000 patches.
INSTANTIATE_TEST_SUITE_P(Table, TargetTextErrors, testing::Values(
    ErrorCase{"VersionZero", "Zudiruv_xy_version=0\nPatches_X=3\n", 0x1107},
    ErrorCase{"VersionWithoutValue", "Zudiruv_xy_version\n", 0x1107},
    ErrorCase{"NoVersionLine", "Patches_X=3\nPatches_Y=3\n", 0x1107},
    ErrorCase{"EmptyFile", "", 0x1107},
    ErrorCase{"LoneM", "Zudiruv_xy_version=2\nPatches_X=3\nM\nPatches_Y=3\n", 0x1302},
    ErrorCase{"TooManyPatches", "Zudiruv_xy_version=2\nPatches_X=1000\nPatches_Y=1000\n", 0x1302}),
    [](const auto& info) { return info.param.name; });

TEST_F(TargetTextTest, LoneMKeepsTheKeysBefore)
{
    EXPECT_EQ(Parse("Zudiruv_xy_version=2\nPatches_X=3\nM\nPatches_Y=3\n"), 0);
    // Keys apply as their lines are read and are not rolled back on failure. The 3 from before the
    // bad line stays, and the line after it is not reached.
    EXPECT_EQ(target->Patches_X, 3);
    EXPECT_EQ(target->Patches_Y, 1);
}

TEST_F(TargetTextTest, InvalidVersionMarksJobText)
{
    EXPECT_EQ(Parse("Zudiruv_xy_version=0\n"), 0);
    // The refused version line still appears in both parts of the job text, and the marker takes
    // the place where the keys would follow.
    EXPECT_STREQ(target->Job_Text, "Zudiruv_xy_version=0, Zudiruv_xy_version=0,Invalid Job File");
}

TEST_F(TargetTextTest, MissingFiles)
{
    // The file name none.txt stands for no file. Although nothing was written under that name, the
    // parse succeeds with the presets and allocates the one patch they describe.
    EXPECT_EQ(ParsePath((folder / "none.txt").string()), 1);
    EXPECT_EQ(reported, 0);
    EXPECT_NE(target->Heap, nullptr);
    EXPECT_EQ(target->Alloc_Patches, 1);
    EXPECT_STREQ(target->Job_Name, "none");

    // Other names that cannot be opened are an error, so a mistyped path is not taken for a preset
    // target.
    EXPECT_EQ(ParsePath((folder / "missing.txt").string()), 0);
    EXPECT_EQ(reported, 0x1102);
    EXPECT_EQ(ParsePath(folder.string()), 0); // a folder is no file
    EXPECT_EQ(reported, 0x1102);
}

TEST_F(TargetTextTest, NoPathOrEmptyPathGivesPresets)
{
    // Null and the empty string both mean that there is no file to read. The presets apply, and
    // their single patch is allocated.
    EXPECT_EQ(device->ParseFile(target.get(), nullptr), 1);
    EXPECT_EQ(target->Alloc_Patches, 1);
    EXPECT_EQ(device->ParseFile(target.get(), ""), 1);
}

TEST_F(TargetTextTest, JobNameIsTheBaseName)
{
    Parse(kVersion, "My.Job.v3.txt");
    // Only the last extension is removed; the earlier dots belong to the name.
    EXPECT_STREQ(target->Job_Name, "My.Job.v3");
    // No such file exists, so the result is left unchecked. The name is expected all the same,
    // which means a failed open does not prevent it from being set. Backslashes separate folders
    // here too.
    ParsePath("C:\\jobs\\Chart A.txt");
    EXPECT_STREQ(target->Job_Name, "Chart A");
}

TEST_F(TargetTextTest, ReparseKeepsRowsAndCount)
{
    ASSERT_EQ(Parse(kVersion + "Patches_X=10\nPatches_Y=10\nNumber_of_Patches=80\n"), 1);
    // Marks the last patch of the 10 by 10 target, so that lost or replaced rows would show after
    // the next parse.
    target->Row_Table[9][9].Lab_L = 55.0;
    ASSERT_EQ(Parse(kVersion + "Patches_X=10\nPatches_Y=10\n"), 1);
    // The second text gives no patch count, but its geometry is the one already allocated. The 80
    // and the measured value therefore stay.
    EXPECT_EQ(target->Number_of_Patches, 80);
    EXPECT_EQ(target->Row_Table[9][9].Lab_L, 55.0);
    ASSERT_EQ(Parse(kVersion + "Patches_X=5\nPatches_Y=5\n"), 1);
    // A different geometry drops the old count, which is worked out anew as 5 x 5 = 25.
    EXPECT_EQ(target->Number_of_Patches, 25);
}

// The handler below captures nothing, so the lines it receives have to be collected outside the
// test.
std::vector<std::string> DebugLines;

TEST_F(TargetTextTest, BodyLinesGoToTheDebugHandler)
{
    DebugLines.clear();
    device->Protocol.DebugMessageHandler = [](const char* text) { DebugLines.emplace_back(text); };
    ASSERT_EQ(Parse("Head\n" + kVersion + "Patches_X=2\n\nMR\n"), 1);
    // The head and the version line are not passed on. An empty line arrives as a single blank
    // with its line end.
    EXPECT_EQ(DebugLines, (std::vector<std::string>{"Patches_X=2\n", " \n", "MR\n"}));
}

TEST_F(TargetTextTest, PlainExportWorksOnTheGlobalDevice)
{
    const std::string path = Write("job.txt", kVersion + "Patches_X=3\n");
    // The plain export has no device argument and works on the global one, so without it the call
    // has to fail.
    GlobalDeviceInstance = nullptr;
    EXPECT_EQ(Zudiruv_ParseFile(target.get(), path.c_str()), 0);
    GlobalDeviceInstance = device.get();
    EXPECT_EQ(Zudiruv_ParseFile(target.get(), path.c_str()), 1);
    // The fixture destroys its device after the test, and the global pointer must not outlive it.
    // The _d form below takes the device as an argument and works while the global is null.
    GlobalDeviceInstance = nullptr;
    EXPECT_EQ(target->Patches_X, 3);
    EXPECT_EQ(Zudiruv_ParseFile_d(target.get(), path.c_str(), device.get()), 1);
}

TEST_F(TargetTextTest, KeyWithoutTargetFails)
{
    // Patches_X is stored in the target, so without a target the call fails. The next call lacks
    // the device instead and still has to return 1 for a device key.
    EXPECT_EQ(ParseTargetKey(device.get(), nullptr, "Patches_X=1"), 0);
    EXPECT_EQ(ParseTargetKey(nullptr, target.get(), "Slope_Factor=2"), 1);
}

} // namespace
