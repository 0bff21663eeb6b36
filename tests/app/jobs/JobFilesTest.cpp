// Job files: version 4 XML written and read back, version 3 text read, checked with xmllint,
// md5sum and an independent element-order check.
#include "JobsTestHome.h"
#include "foundation/Logs.h"
#include "foundation/RecordText.h"

#include "jobs/Job.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstring>

#include "kandrel/errors.h"

namespace {

// GoogleTest builds a fresh fixture object for each test, so each test works in its own folder.
// Names such as Press_Gloss.xml can recur in several tests without meeting, and the folder goes
// away with the fixture.
class JobFilesTest : public JobsTestHome {
protected:
    // Runs a program to its end, waiting at most 30 seconds, and returns what it printed. The text
    // doubles as the failure message of the calling test, and a program that crashed is reported
    // with the code -1.
    static QString run(const QString& program, const QStringList& arguments, int* exitCode = nullptr)
    {
        QProcess process;
        // Checkers such as xmllint write their complaints to standard error. Without merging the
        // channels, readAll would return just standard output and the failure message would lack
        // them.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        process.waitForFinished(30000);
        if (exitCode)
            *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return QString::fromUtf8(process.readAll());
    }

    QTemporaryDir dir;
};

TEST_F(JobFilesTest, SavedJobIsWellFormedInOrderAndHashedLikeMd5sum)
{
    Job job(dir.path());
    job.kind = 4;
    job.name = QStringLiteral("Press_Gloss");
    job.createDefaultTarget();
    job.target->Patches_X = 6;
    job.target->Illuminant = 7;  // outside the name table: written as its first name
    // Like the Illuminant above, -1 has no name of its own to be written. The script below expects
    // the line "Density=Status A" for it.
    job.target->Density = -1;
    // The ampersand has to be escaped in the XML and come back as a plain character, which the
    // reload below compares.
    job.setValue(QStringLiteral("VLTSettingsFile"), QStringLiteral("Tolerances/a & b.xml"));
    // The element follows the kind of the job and not this property: with kind 4 the file must say
    // eVLTJob, and the reloaded property must say the same.
    job.setValue(QStringLiteral("Type"), QStringLiteral("ignored"));
    job.commandList = {QStringLiteral("MEASURE"), QStringLiteral("WAIT 2")};
    job.cloudSettings().device = QStringLiteral("Press 1");
    // Must be attached before the first save, because the counts below cover that save and the
    // later one to an explicit path.
    QSignalSpy hashChanged(&job, &Job::jobHashChanged);
    ASSERT_TRUE(job.save());
    EXPECT_EQ(hashChanged.count(), 1);
    const QString path = dir.filePath(QStringLiteral("Press_Gloss.xml"));

    int code = -1;
    const QString lint = run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path}, &code);
    EXPECT_EQ(code, 0) << lint.toStdString();
    // md5sum prints the digest, then blanks and the path, so the part before the first space is
    // the digest alone.
    const QString md5 = run(QStringLiteral("md5sum"), {path}).section(' ', 0, 0);
    EXPECT_EQ(job.hash, md5);

    // The order of the elements is compared as a whole list, so a new element in the saved file
    // needs a place here too. Line ends are checked on the raw bytes, since an XML parser turns CR
    // LF into a single LF. Equal counts of LF and CR LF mean that no LF stands without its CR.
    const char* check = R"(
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
tags = [c.tag for c in root]
assert root.tag == "Job", root.tag
assert tags == ["Type", "VLTSettingsFile", "JobName", "ZudiruvTarget", "CommandList", "CloudSettings"], tags
assert root.find("Type").text == "eVLTJob"
lines = root.find("ZudiruvTarget").text.splitlines()
assert len(lines) >= 25 and lines[0].startswith("Zudiruv_xy_version="), lines[:2]
assert lines[8] == "MR" and "Illuminant=A" in lines and "Density=Status A" in lines, lines
assert root.find("CommandList").text.splitlines() == ["MEASURE", "WAIT 2"]
data = open(sys.argv[1], "rb").read()
assert b"\r\n" in data and data.count(b"\n") == data.count(b"\r\n"), "CR LF line ends"
print("ok")
)";
    // With -c, Python puts the arguments after the script text from sys.argv[1] on, which is where
    // the script looks for the path.
    const QString order = run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(check), path}, &code);
    EXPECT_EQ(code, 0) << order.toStdString();

    // Starts with a folder that differs from the file's own, so the check below proves that load
    // replaces it.
    Job reloaded(QStringLiteral("/elsewhere"));
    ASSERT_TRUE(reloaded.load(path));
    EXPECT_EQ(reloaded.hash, job.hash);
    EXPECT_EQ(reloaded.folder, QFileInfo(path).absolutePath());
    EXPECT_EQ(reloaded.kind, 4);
    EXPECT_EQ(reloaded.commandList, job.commandList);
    EXPECT_EQ(reloaded.target->Patches_X, 6);
    QString value;
    reloaded.getValue(QStringLiteral("Type"), value);
    EXPECT_EQ(value, QStringLiteral("eVLTJob"));
    reloaded.getValue(QStringLiteral("VLTSettingsFile"), value);
    EXPECT_EQ(value, QStringLiteral("Tolerances/a & b.xml"));
    EXPECT_EQ(reloaded.cloudSettings().device, QStringLiteral("Press 1"));
    // Illuminant 7 went into the file as A, so the reloaded record can hold another number than
    // the saved one. Equal settings are therefore demanded just when the two Illuminants agree.
    EXPECT_TRUE(Job::equalSettings(&job, &reloaded, true) || job.target->Illuminant != reloaded.target->Illuminant);

    const QString explicitPath = dir.filePath(QStringLiteral("copy.xml"));
    ASSERT_TRUE(job.save(explicitPath, true));
    EXPECT_TRUE(job.hash.isEmpty()) << "an explicit path leaves the hash empty";
    // The count stays at 1 although the hash went from a digest to empty: a save to an explicit
    // path sends no signal.
    EXPECT_EQ(hashChanged.count(), 1);
    EXPECT_EQ(job.folder, dir.path());
}

TEST_F(JobFilesTest, FixturesByTheirSuffixInAnyLetterCase)
{
    // Each row copies a fixture under a new name and loads the copy. The second and third rows
    // share one fixture and differ in the suffix, so the name and not the content decides whether
    // a file is accepted. For a refused row, kind and version3 are not compared.
    struct Case {
        const char* fixture;
        const char* copyAs;
        bool ok;
        int kind;
        bool version3;
    } cases[] = {
        {"chart_v3.txt", "chart.TXT", true, 3, true},
        {"vlt_job.xml", "Press_Gloss.XML", true, 4, false},
        {"vlt_job.xml", "Press_Gloss.job", false, 3, false},
        {"type_case.xml", "upper.xml", true, 3, false},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.copyAs));
        // QFile::copy does not overwrite, so each copyAs name must be unique within the table. The
        // copies stay in the folder and two of them are loaded again after the loop.
        ASSERT_TRUE(QFile::copy(fixture(QString::fromLatin1(c.fixture)), path));
        Job job(QStringLiteral("/before"));
        EXPECT_EQ(job.load(path), c.ok) << c.copyAs;
        if (!c.ok) {
            // A refused file must leave the job's folder as it was before the call.
            EXPECT_EQ(job.folder, QStringLiteral("/before"));
            continue;
        }
        EXPECT_EQ(job.kind, c.kind) << c.copyAs;
        EXPECT_EQ(job.isVersion3, c.version3) << c.copyAs;
        EXPECT_EQ(job.name, jobNameFromFile(path));
        EXPECT_EQ(job.hash, md5Hex(readAll(path)));
        EXPECT_EQ(job.target->Heap, nullptr);
    }

    Job v3(dir.path());
    ASSERT_TRUE(v3.load(dir.filePath(QStringLiteral("chart.TXT"))));
    EXPECT_EQ(v3.measuringMode, 0) << "MT line";
    EXPECT_EQ(v3.target->Patches_X, 12);
    EXPECT_EQ(v3.target->Observer, 1);
    EXPECT_EQ(v3.target->Use_AutoRecognition, 1) << "continuous mode 5 recognises the target";
    EXPECT_EQ(v3.target->Continuous_Measurement_Page, 1) << "page beyond the page count";
    EXPECT_STREQ(v3.target->Job_Name, "chart") << "the library's name for a file's record: its base name";

    Job vlt(dir.path());
    ASSERT_TRUE(vlt.load(dir.filePath(QStringLiteral("Press_Gloss.XML"))));
    EXPECT_EQ(vlt.target->Pos_Number, 2) << "a pOS2 property";
    EXPECT_EQ(vlt.target->Three_Conditions, 1);
    EXPECT_EQ(QString::fromUtf8(vlt.target->Control_Settings_File), QStringLiteral("Tolerances/gloss.xml"))
        << "the header supplies the tolerance file";
    // Loading keeps a repeated key: both deltaE entries stay in the property list, while getValue
    // gives back a single value.
    QString deltaE;
    vlt.getValue(QStringLiteral("deltaE"), deltaE);
    EXPECT_EQ(deltaE, QStringLiteral("2"));
    EXPECT_EQ(std::count_if(vlt.properties.begin(), vlt.properties.end(),
                            [](const Job::Property& p) { return p.first == QLatin1String("deltaE"); }), 2);
    EXPECT_EQ(vlt.commandList, (QStringList{QStringLiteral("MEASURE"), QStringLiteral("WAIT 2")}));
    EXPECT_FALSE(vlt.cloudSettings().printInspection);
    EXPECT_EQ(vlt.cloudSettings().target, QStringLiteral("Chart A"));
}

// A job written by an older version holds Latin-1 in its text fields: its names read right, and
// saving it again stores them as UTF-8 without losing a letter.
TEST_F(JobFilesTest, Latin1JobLoadsWithItsNamesAndSavesThemAsUtf8)
{
    const QString path = dir.filePath(QStringLiteral("Alt.txt"));
    {
        // The inner block closes the file, and so flushes it, before load opens it by its path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The literals are split where a hex escape is followed by a letter that is itself a hex
        // digit. Without the split after \xfc, the "f" of "fung" would be taken into the escape;
        // \xe9 before "t" needs none.
        file.write("Zudiruv_xy_version=4\r\nPatches_X=12\r\nPatches_Y=3\r\nNumber_of_Patches=36\r\n"
                   "Reference_File_Name=References/Pr\xfc" "fung.txt\r\n"
                   "Profile_File_Name=Profil Gr\xf6\xdf" "e\r\n"
                   "Target_Image_Preview=Previews/Vorschau \xe9t\xe9.jpg\r\n");
    }
    const struct {
        // A pointer to a member array lets one loop visit the three fields. The length 300 is part
        // of the type, so this stops compiling if one of the fields changes its size.
        char (ZudiruvTarget::*field)[300];
        QString name;
    } names[] = {
        {&ZudiruvTarget::Reference_File_Name, QStringLiteral("References/Prüfung.txt")},
        {&ZudiruvTarget::Profile_File_Name, QStringLiteral("Profil Größe")},
        {&ZudiruvTarget::Target_Image_Preview, QStringLiteral("Previews/Vorschau été.jpg")},
    };
    Job old(dir.path());
    ASSERT_TRUE(old.load(path));
    for (const auto& n : names)
        EXPECT_EQ(Utils::ReadRecordText(old.target->*n.field), n.name);

    ASSERT_TRUE(old.save(dir.filePath(QStringLiteral("Neu.xml")), true));
    Job again(dir.path());
    ASSERT_TRUE(again.load(dir.filePath(QStringLiteral("Neu.xml"))));
    for (const auto& n : names) {
        // Compares the stored bytes and not just the decoded text: ü was the single byte FC in the
        // old file and must now be the two bytes C3 BC.
        EXPECT_EQ(QByteArray(again.target->*n.field), n.name.toUtf8());
        EXPECT_EQ(Utils::ReadRecordText(again.target->*n.field), n.name);
    }
}

TEST_F(JobFilesTest, BrokenFilesFailWithTheirLogLines)
{
    const QString malformed = dir.filePath(QStringLiteral("bad.xml"));
    const QString notJob = dir.filePath(QStringLiteral("other.xml"));
    ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("malformed.xml")), malformed));
    ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("not_job_root.xml")), notJob));

    Job job(dir.path());
    // Malformed XML is reported as "Cannot read", which differs from the "Cannot open" of a
    // missing file further down.
    EXPECT_FALSE(job.load(malformed));
    EXPECT_TRUE(job.hash.isEmpty());
    EXPECT_TRUE(errorLog().contains(("ReadVersion4Job: Cannot read job " + malformed).toUtf8()));

    Job other(dir.path());
    EXPECT_FALSE(other.load(notJob));
    EXPECT_FALSE(errorLog().contains(notJob.toUtf8())) << "no record, no log line";

    // The file does not exist, so the suffix alone picks the reader, and the reader's name in the
    // log line shows which one ran: txt leads to version 3, xml to version 4.
    EXPECT_FALSE(other.load(dir.filePath(QStringLiteral("missing.txt"))));
    EXPECT_TRUE(errorLog().contains("ReadVersion3Job: Cannot open job "));
    EXPECT_FALSE(other.load(dir.filePath(QStringLiteral("missing.xml"))));
    EXPECT_TRUE(errorLog().contains("ReadVersion4Job: Cannot open job "));

    // Here the target element is present but empty. That gets as far as parsing the target and
    // fails there, with its own log line.
    const QString emptyTarget = dir.filePath(QStringLiteral("empty.xml"));
    ASSERT_TRUE(writeFile(emptyTarget, "<Job><Type>eChartJob</Type><ZudiruvTarget></ZudiruvTarget></Job>"));
    EXPECT_FALSE(other.load(emptyTarget));
    EXPECT_TRUE(errorLog().contains(("ReadVersion4Job: Parsing job " + emptyTarget + " failed.").toUtf8()));
}

// A target text the device library would refuse is logged under the user's file, never under the
// name of the temporary copy the library reads.
TEST_F(JobFilesTest, ARefusedTargetIsLoggedUnderTheUsersFile)
{
    // Routes the library's own errors into the log that the checks below read. The handler belongs
    // to the library and not to a job, so it is taken out again at the end of the test.
    Zudiruv_SetErrorHandler(Utils::ZudiruvErrorCallback);
    const QString broken = dir.filePath(QStringLiteral("F huge.xml"));
    // Three ways to lack a usable version: no version line, version 0, and a version line without
    // a value.
    for (const char* target : {"Patches_X=4", "Zudiruv_xy_version=0\nPatches_X=4", "Zudiruv_xy_version=\nPatches_X=4"}) {
        ASSERT_TRUE(writeFile(broken, QByteArray("<Job><Type>eChartJob</Type><ZudiruvTarget>") + target
                                          + "</ZudiruvTarget></Job>"));
        Job job(dir.path());
        job.load(broken);
        EXPECT_TRUE(errorLog().contains(("Invalid Job File <" + broken + ">").toUtf8())) << target;
        EXPECT_FALSE(errorLog().contains("tessora-job")) << target << "\n" << errorLog().toStdString();
    }
    // A version line other than 0 is read as before.
    ASSERT_TRUE(writeFile(broken, "<Job><Type>eChartJob</Type><ZudiruvTarget>Zudiruv_xy_version=2\nPatches_X=4</ZudiruvTarget></Job>"));
    Job job(dir.path());
    ASSERT_TRUE(job.load(broken));
    ASSERT_NE(job.target, nullptr);
    EXPECT_EQ(job.target->Patches_X, 4);
    Zudiruv_SetErrorHandler(nullptr);
}

// A value longer than any job holds (a job name of megabytes) refuses the job before the program
// uses it anywhere.
TEST_F(JobFilesTest, AValueLongerThanAnyJobHoldsRefusesTheJob)
{
    const QString path = dir.filePath(QStringLiteral("huge.xml"));
    const QByteArray target = "<ZudiruvTarget>Zudiruv_xy_version=2\nPatches_X=4</ZudiruvTarget>";
    // 2 << 20 is 2097152 bytes, tried in three different elements. The target block is valid each
    // time, so the long value is what refuses the job.
    for (const QByteArray& element : {QByteArray("JobName"), QByteArray("VLTPrinter"), QByteArray("CustomTextInOutputFile")}) {
        ASSERT_TRUE(writeFile(path, "<Job><Type>eChartJob</Type><" + element + ">" + QByteArray(2 << 20, 'N') + "</"
                                        + element + ">" + target + "</Job>"));
        Job job(dir.path());
        EXPECT_FALSE(job.load(path)) << element.toStdString();
        EXPECT_TRUE(errorLog().contains(("ReadVersion4Job: Job " + path + " holds a value longer than any job holds.").toUtf8()));
    }
    // The counterpart to the loop: 1000 characters must still load, so the limit has to lie
    // between this length and 2097152.
    ASSERT_TRUE(writeFile(path, "<Job><Type>eChartJob</Type><JobName>" + QByteArray(1000, 'N') + "</JobName>" + target + "</Job>"));
    Job job(dir.path());
    EXPECT_TRUE(job.load(path));
}

TEST_F(JobFilesTest, TargetBlockRules)
{
    Job job(dir.path());
    job.name = QStringLiteral("J");
    job.createDefaultTarget();
    std::strcpy(job.target->Output_File_Name_Ext, "txt");
    // The line break on both sides of the texts searched for below makes them match whole lines.
    // It also requires plain LF here, although the saved file has CR LF.
    QString text = job.targetToText();
    EXPECT_FALSE(text.contains(QStringLiteral("Output_File_Name_Ext"))) << "no output name, no extension";
    EXPECT_TRUE(text.contains(QStringLiteral("\nIgnore_TargetLines=P1L0T0R0B0F1\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nSlope_Factor=1.000\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("Reference_Patch")));
    // A row may give several lines, hence 64 breaks from 25 rows. Adding or dropping a line for a
    // default target changes this number.
    EXPECT_EQ(text.count('\n'), 64) << "the 25 rows without their optional lines";

    // An empty format is written out under the default name and not as an empty value.
    job.target->File_Format[0] = '\0';
    EXPECT_TRUE(job.targetToText().contains(QStringLiteral("\nFile_Format=QUENVARI - Horizontal (default)\n")));
    // Millimetre sizes are rounded to two decimals, so 3.14159 becomes 3.14, while Slope_Factor
    // above is written with three.
    job.target->Patch_Size_X_mm = 3.14159;
    EXPECT_TRUE(job.targetToText().contains(QStringLiteral("\nPatch_Size_X_mm=3.14\n")));

    // This format has no text form, so the target block comes out empty. save still returns true
    // and leaves the element out, and load then refuses the file: a successful save does not
    // promise a job that can be read back.
    std::strcpy(job.target->File_Format, "SMI_Group");
    EXPECT_TRUE(job.targetToText().isEmpty());
    ASSERT_TRUE(job.save());
    EXPECT_FALSE(readAll(job.filePath()).contains("ZudiruvTarget"));
    Job reloaded(dir.path());
    EXPECT_FALSE(reloaded.load(job.filePath())) << "a job without its target block does not load";
}

TEST_F(JobFilesTest, TaughtCornersSurviveTheJobFile)
{
    // The fourth corner is the first plus the third minus the second. In the second row that is
    // 3100 + 1060 - 1040 = 3120 for x and 480 + 2550 - 470 = 2560 for y. New rows must keep to
    // this. The last row adds negative values and values above 32767.
    struct Case {
        int positionNumber;
        int xs[4], ys[4];
    };
    // Corner 3 completes the parallelogram of the other three, as the record keeps them.
    const Case cases[] = {
        {0, {1000, 3000, 3000, 1000}, {500, 500, 2500, 2500}},
        {1, {3100, 1040, 1060, 3120}, {480, 470, 2550, 2560}},
        {2, {-20, 40000, 40010, -10}, {7, 9, 30011, 30009}},
    };
    for (const Case& c : cases) {
        Job job(dir.path());
        job.name = QStringLiteral("Corners");
        job.createDefaultTarget();
        job.target->Pos_Number = c.positionNumber;
        // Copies raw bytes, so Corner_X and Corner_Y must be arrays of at least four int. With
        // another element type the numbers would be garbled and not converted.
        std::memcpy(job.target->Corner_X, c.xs, sizeof c.xs);
        std::memcpy(job.target->Corner_Y, c.ys, sizeof c.ys);
        ASSERT_TRUE(job.save());
        Job reloaded(dir.path());
        ASSERT_TRUE(reloaded.load(job.filePath()));
        EXPECT_EQ(reloaded.target->Pos_Number, c.positionNumber);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(reloaded.target->Corner_X[k], c.xs[k]) << c.positionNumber << " corner " << k;
            EXPECT_EQ(reloaded.target->Corner_Y[k], c.ys[k]) << c.positionNumber << " corner " << k;
        }
    }
    // A record that was never positioned writes no corner line at all.
    Job plain(dir.path());
    plain.createDefaultTarget();
    // The leading line break ties the search to the start of a line, so a key with "Pos" further
    // inside does not count.
    EXPECT_FALSE(plain.targetToText().contains(QStringLiteral("\nPos")));
}

TEST_F(JobFilesTest, PropertiesCannotInjectTargetKeys)
{
    Job job(dir.path());
    job.name = QStringLiteral("Inject");
    job.createDefaultTarget();
    job.target->Patches_X = 4;
    // Header properties can feed the target record, as VLTSettingsFile does. Taken over line by
    // line, this value would break into "x", "Zudiruv_xy_version=9", "Patches_X=99" and
    // "Patches_Y=77" and overwrite the 4 set above. Both LF and CR LF are tried as the break.
    job.setValue(QStringLiteral("Note"), QStringLiteral("x\nZudiruv_xy_version=9\nPatches_X=99\r\nPatches_Y=77"));
    ASSERT_TRUE(job.save());
    Job reloaded(dir.path());
    ASSERT_TRUE(reloaded.load(job.filePath()));
    EXPECT_EQ(reloaded.target->Patches_X, 4);
    EXPECT_NE(reloaded.target->Patches_Y, 77);
    QString note;
    reloaded.getValue(QStringLiteral("Note"), note);
    EXPECT_TRUE(note.contains(QStringLiteral("Patches_X=99"))) << "the property itself keeps its text";
}

TEST_F(JobFilesTest, ParsingLeavesNoTemporaryFileBehind)
{
    QTemporaryDir temp;
    // Kept so that the variable can be put back at the end; the folder it points to meanwhile is
    // deleted with this test.
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.path().toUtf8());
    // Proves that Qt really uses the new folder. Otherwise the check for leftovers would look at a
    // folder nobody writes to and pass for nothing.
    ASSERT_EQ(QDir::tempPath(), QDir(temp.path()).canonicalPath());
    const QList<Job::Property> header = {{"VLTSettingsFile", "Tolerances/t.xml"}};
    // On Linux this folder has one entry for each open descriptor of the process. Listing it opens
    // a descriptor as well, but that happens in both counts and cancels out.
    const auto openFiles = [] { return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(); };
    const qsizetype openBefore = openFiles();
    for (int i = 0; i < 200; ++i) {
        // The tab before the 5 must be skipped when the number is read. The text names no
        // tolerance file, so Control_Settings_File has to come from the header.
        ZudiruvTarget* record = Job::parseTargetText(QStringLiteral("Zudiruv_xy_version=4\r\nPatches_X=\t5\r\n"), header);
        ASSERT_EQ(record->Patches_X, 5);
        ASSERT_STREQ(record->Control_Settings_File, "Tolerances/t.xml");
        // The caller owns the record that parseTargetText returns and gives it back through
        // freeTarget.
        Job::freeTarget(record);
    }
    EXPECT_TRUE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_EQ(openFiles(), openBefore) << "no descriptor is left open";
    qputenv("TMPDIR", oldTemp);
}

TEST_F(JobFilesTest, FailedSaveReturnsFalseAndLogs)
{
    // "plain" is an ordinary file, so no file can be created beneath it. Unlike a folder without
    // write permission, this fails for the root user too.
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("plain")), "not a folder"));
    Job job(dir.path());
    job.name = QStringLiteral("Lost");
    job.createDefaultTarget();
    EXPECT_FALSE(job.save(dir.filePath(QStringLiteral("plain/Lost.xml"))));
    EXPECT_TRUE(errorLog().contains("Save failed for job : Lost"));

    // An existing file stays whole when the new one cannot be made in its place.
    QDir().mkpath(dir.filePath(QStringLiteral("Busy.xml")));
    // The name makes save aim at Busy.xml, where a folder now stands. The save must fail, leave
    // the folder in place and set no hash.
    job.name = QStringLiteral("Busy");
    EXPECT_FALSE(job.save());
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("Busy.xml"))).isDir());
    EXPECT_TRUE(job.hash.isEmpty());
}

TEST_F(JobFilesTest, CommandListAndCloudTexts)
{
    CloudSettings cloud;
    cloud.inspector = QStringLiteral("Instrument");
    cloud.printInspection = false;
    cloud.target = QStringLiteral("IT8");
    // Device and track name were not set and get no line of their own.
    EXPECT_EQ(cloud.toText(), QStringLiteral("Inspector=Instrument\nTarget=IT8\n"));
    CloudSettings back;
    back.fromText(cloud.toText());
    EXPECT_FALSE(back.printInspection);
    EXPECT_EQ(back.target, QStringLiteral("IT8"));
    CloudSettings print;
    // The blank line must not end the reading: the two keys after it still have to arrive.
    print.fromText(QStringLiteral("Inspector=Print\n\nDevice=D\nTrack_Name=T\n"));
    EXPECT_EQ(print.device, QStringLiteral("D"));
    EXPECT_EQ(print.trackName, QStringLiteral("T"));
    CloudSettings untouched;
    // Without an Inspector line the text is not taken as cloud settings, so the Device line has no
    // effect.
    untouched.fromText(QStringLiteral("Device=D\n"));
    EXPECT_EQ(untouched.device, QString());

    const QString path = dir.filePath(QStringLiteral("Spot.xml"));
    // The command text ends with a line break, which must not add an empty third command, and no
    // CR may cling to "A" or "B". The type eSpotJob gives kind 2.
    ASSERT_TRUE(writeFile(path, "<Job>\r\n <Type>eSpotJob</Type>\r\n <ZudiruvTarget>Zudiruv_xy_version=4\r\nSpot_Measurement_Mode=1\r\n"
                                "</ZudiruvTarget>\r\n <CommandList>A\r\nB\r\n</CommandList>\r\n</Job>\r\n"));
    Job job(dir.path());
    ASSERT_TRUE(job.load(path));
    EXPECT_EQ(job.kind, 2);
    EXPECT_EQ(job.commandList, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

} // namespace
