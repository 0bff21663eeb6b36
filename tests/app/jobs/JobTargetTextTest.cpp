// The target text block of a job: every key in the writer's order, read back unchanged through the
// device library's parser, the same in every locale, and no value able to start a key of its own.
#include "JobsTestHome.h"

#include "jobs/Job.h"

#include <QTemporaryDir>

#include <clocale>
#include <cstring>

#include "kandrel/settings.h"
#include "kandrel/target.h"

namespace {

// The full fixture as written back: in the writer's order, the derived and normalised values in
// place ("AP=" as the two sizes, "Separator_Size_Y_mm=-1" held at 0).
const char* const FullText =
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

// The tests compare targetToText() with the whole FullText or with fragments that span
// neighbouring lines, so a key in the wrong place fails as surely as a wrong value.
class JobTargetText : public JobsTestHome {
protected:
    // The fixture job as the jobs manager reads it.
    void loadFullJob(Job& job)
    {
        // Working on a copy keeps the source tree untouched. QFile::copy() does not overwrite, so
        // a file left by an earlier call has to go first. A failed assertion here leaves only this
        // helper, not the test that called it.
        const QString path = dir.filePath(QStringLiteral("Full job.txt"));
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESSORA_SOURCE_DIR "/tests/fixtures/target/full-job.txt"), path));
        ASSERT_TRUE(job.load(path));
    }

    // GoogleTest builds a new fixture object for every test, so each test gets an empty folder,
    // which is deleted afterwards.
    QTemporaryDir dir;
};

TEST_F(JobTargetText, EveryKeyInOrderAndTheSameTextAfterTheJobFile)
{
    Job job(dir.path());
    loadFullJob(job);
    EXPECT_EQ(job.targetToText().toStdString(), FullText);

    // The second comparison uses a new Job, so its text can come only from the saved XML file.
    ASSERT_TRUE(job.save(dir.filePath(QStringLiteral("Full job.xml"))));
    Job reloaded(dir.path());
    ASSERT_TRUE(reloaded.load(dir.filePath(QStringLiteral("Full job.xml"))));
    EXPECT_EQ(reloaded.targetToText().toStdString(), FullText);
}

TEST_F(JobTargetText, ThePresetRecordGetsItsDefaultsAndLeavesOptionalLinesOut)
{
    Job job(dir.path());
    job.createDefaultTarget();
    job.measuringMode = 1;
    // An empty format makes targetToText() fill in the default. The text has to be built before
    // the checks below, because the default is written back into the record itself.
    job.target->File_Format[0] = '\0';
    job.target->Reference_Patch = 4;
    const QString text = job.targetToText();
    EXPECT_STREQ(job.target->File_Format, "QUENVARI - Horizontal (default)");
    EXPECT_STREQ(job.target->Ignore_TargetLines, "P1L0T0R0B0F1");
    // The line breaks at both ends make this match whole lines. Measuring mode 1 is expected as
    // the "MR" line directly above the illuminant.
    EXPECT_TRUE(text.contains(QStringLiteral("\nMR\nIlluminant=D50\nObserver=2\nDensity=Status A\n"))) << text.toStdString();
    // Reference_Patch appears because it was set above. The output file lines that FullText has
    // after the measurement condition are left out.
    EXPECT_TRUE(text.contains(QStringLiteral("\nMeasurement_Condition=M0\nReference_Patch=4\nTranslucency_Mode=0\n")))
        << text.toStdString();
    // This text is also the start of Output_File_Name_Ext, so one check covers both lines.
    EXPECT_FALSE(text.contains(QStringLiteral("Output_File_Name")));
}

TEST_F(JobTargetText, NamesOutsideTheTablesAndLineBreaksInTexts)
{
    // A null "absent" marks a row where only the written text matters. The other rows are also
    // saved and read back.
    struct Case {
        const char* what;
        void (*change)(ZudiruvTarget&);
        const char* present;
        const char* absent;
    };
    // An index outside its table falls back to a fixed name: illuminant 9 gives A, density -1
    // gives Status A. A text is cut at its first line break, so "a.txt\nPatches_X=99" is written
    // as "a.txt" and the rest never becomes a line.
    const Case cases[] = {
        {"illuminant beyond the table", [](ZudiruvTarget& t) { t.Illuminant = 9; }, "\nIlluminant=A\n", nullptr},
        {"negative density", [](ZudiruvTarget& t) { t.Density = -1; }, "\nDensity=Status A\n", nullptr},
        {"line feed in a file name",
         [](ZudiruvTarget& t) { std::strcpy(t.Reference_File_Name, "a.txt\nPatches_X=99"); },
         "\nReference_File_Name=a.txt\nQuality_Control=", "Patches_X=99"},
        {"carriage return in a free text",
         [](ZudiruvTarget& t) { std::strcpy(t.CustomTextInOutputFile, "room 2\rNumber_of_Pages=7"); },
         "\nCustomTextInOutputFile=room 2\nTransmission_Workflow=", "Number_of_Pages=7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Job job(dir.path());
        job.name = QStringLiteral("Edges");
        job.createDefaultTarget();
        // The value has to differ from the 99 in the table, or a smuggled key would go unnoticed
        // after reloading.
        job.target->Patches_X = 4;
        c.change(*job.target);
        const QString text = job.targetToText();
        EXPECT_TRUE(text.contains(QLatin1String(c.present))) << text.toStdString();
        if (!c.absent)
            continue;
        EXPECT_FALSE(text.contains(QLatin1String(c.absent))) << text.toStdString();
        ASSERT_TRUE(job.save());
        Job reloaded(dir.path());
        ASSERT_TRUE(reloaded.load(job.filePath()));
        // If the cut-off part had reached the file as a key, the reloaded job would show 99
        // patches or 7 pages here.
        EXPECT_EQ(reloaded.target->Patches_X, 4);
        EXPECT_EQ(reloaded.target->Number_of_Pages, job.target->Number_of_Pages);
    }
}

TEST_F(JobTargetText, TheSameTextInALocaleWithADecimalComma)
{
    // The locale belongs to the whole process. Resetting it in a destructor also works when an
    // assertion leaves the test early, so later tests do not inherit the decimal comma.
    struct BackToC {
        ~BackToC() { std::setlocale(LC_ALL, "C"); }
    } backToC;
    Job job(dir.path());
    // The job is loaded before the locale changes, so this test is about writing the text, not
    // reading it.
    loadFullJob(job);
    // setlocale() returns null when the locale is not installed. Without this stop, the comparison
    // would run in the old locale and prove nothing.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "locales-all provides de_DE.UTF-8";
    // Slope_Factor=1.125 and Patch_Size_X_mm=6.25 are the kind of lines at stake, since
    // locale-aware formatting would write 1,125 and 6,25.
    EXPECT_EQ(job.targetToText().toStdString(), FullText);
}

} // namespace
