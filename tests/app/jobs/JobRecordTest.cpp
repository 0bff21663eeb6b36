// The job record: properties, comparison, validation, info text, copies and renaming.
#include "JobsTestHome.h"

#include "jobs/Job.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

// The tests fill in Job records by hand and check what their methods return, emit or leave on
// disk. A job starts without a target record. Tests that need one call createDefaultTarget()
// first, and some leave it out on purpose to check how a method copes.
class JobRecordTest : public JobsTestHome {};

TEST_F(JobRecordTest, PropertiesActOnTheFirstOfDuplicateNames)
{
    // No property exists yet, so the lookup fails and has to leave the caller's default in place.
    Job job(QStringLiteral("/tmp"));
    QString value = QStringLiteral("default");
    EXPECT_FALSE(job.getValue(QStringLiteral("deltaE"), value));
    EXPECT_EQ(value, QStringLiteral("default"));

    // The repeated name sits at index 0 and index 2 with another pair between them, so the checks
    // can tell the first match from the last.
    job.properties = {{"deltaE", "2"}, {"Other", "x"}, {"deltaE", "5"}};
    EXPECT_TRUE(job.getValue(QStringLiteral("deltaE"), value));
    EXPECT_EQ(value, QStringLiteral("2"));
    EXPECT_FALSE(job.getValue(QStringLiteral("deltae"), value)) << "names compare case-sensitively";

    // Writing changes the first match only: index 0 goes from 2 to 3 while index 2 keeps 5.
    job.setValue(QStringLiteral("deltaE"), QStringLiteral("3"));
    EXPECT_EQ(job.properties[0].second, QStringLiteral("3"));
    EXPECT_EQ(job.properties[2].second, QStringLiteral("5"));

    // Removal takes out one pair, the one holding 3. The next lookup then reaches the 5 that was
    // hidden behind it.
    EXPECT_TRUE(job.removeValue(QStringLiteral("deltaE")));
    ASSERT_TRUE(job.getValue(QStringLiteral("deltaE"), value));
    EXPECT_EQ(value, QStringLiteral("5")) << "the second pair survives a removal";

    // A name that is not in the list yet is added at its end, so the order of the existing pairs
    // stays as it was.
    job.setValue(QStringLiteral("New"), QStringLiteral("n"));
    EXPECT_EQ(job.properties.last().first, QStringLiteral("New"));

    // The first name has no pair, so the value comes from the second name.
    QString either;
    EXPECT_TRUE(job.getEitherValue(QStringLiteral("Missing"), QStringLiteral("Other"), either));
    EXPECT_EQ(either, QStringLiteral("x"));
}

// One row of the comparison table. The function edits two fresh default targets, and the two flags
// are the results expected from equalSettings() with false and with true as its third argument.
struct CompareCase {
    const char* what;
    int kindA, kindB;
    std::function<void(ZudiruvTarget&, ZudiruvTarget&)> change;
    bool loose, strict;
};

TEST_F(JobRecordTest, EqualSettingsTable)
{
    // Some differences depend on the kinds or on the values. Patches_X counts between two charts
    // but not between a spot job and a chart. Calibration 1 against 5 is equal, while 0 against 5
    // is not. Corner, Pos_Number and Spot_Measurement edits show up in the strict comparison only.
    // NaN never equals itself, so two jobs that both hold it count as different.
    const CompareCase cases[] = {
        {"identical", 3, 3, [](ZudiruvTarget&, ZudiruvTarget&) {}, true, true},
        {"spot against chart, Patches_X", 2, 3, [](ZudiruvTarget&, ZudiruvTarget& b) { b.Patches_X = 40; }, true, true},
        {"chart against chart, Patches_X", 3, 3, [](ZudiruvTarget&, ZudiruvTarget& b) { b.Patches_X = 40; }, false, false},
        {"spot against chart, pages", 2, 3, [](ZudiruvTarget&, ZudiruvTarget& b) { b.Number_of_Pages = 2; }, false, false},
        {"calibration 1 and 5", 3, 3, [](ZudiruvTarget& a, ZudiruvTarget& b) { a.Calibration_Frequency = 1; b.Calibration_Frequency = 5; }, true, true},
        {"calibration 0 and 5", 3, 3, [](ZudiruvTarget& a, ZudiruvTarget& b) { a.Calibration_Frequency = 0; b.Calibration_Frequency = 5; }, false, false},
        {"taught corners", 3, 3, [](ZudiruvTarget&, ZudiruvTarget& b) { b.Corner_X[2] = 1234; }, true, false},
        {"corners taught as corners", 3, 3, [](ZudiruvTarget&, ZudiruvTarget& b) { b.Pos_Number = 1; }, true, false},
        {"spot measurement flag", 3, 3, [](ZudiruvTarget&, ZudiruvTarget& b) { b.Spot_Measurement = 1; }, true, false},
        {"file format text", 3, 3, [](ZudiruvTarget&, ZudiruvTarget& b) { std::strcpy(b.File_Format, "quenvari"); }, false, false},
        {"NaN target size", 3, 3, [](ZudiruvTarget& a, ZudiruvTarget& b) { a.Target_Size_X = b.Target_Size_X = NAN; }, false, false},
        {"substrate text", 3, 3, [](ZudiruvTarget&, ZudiruvTarget& b) { std::strcpy(b.Substrate_Zudiruv, "paper.txt"); }, false, false},
        {"all conditions", 3, 3, [](ZudiruvTarget&, ZudiruvTarget& b) { b.Three_Conditions = 1; }, false, false},
    };
    // Each row gets new jobs, so an edit made for one row cannot affect the next.
    for (const auto& c : cases) {
        Job a(QStringLiteral("/tmp")), b(QStringLiteral("/tmp"));
        a.kind = c.kindA;
        b.kind = c.kindB;
        a.createDefaultTarget();
        b.createDefaultTarget();
        c.change(*a.target, *b.target);
        EXPECT_EQ(Job::equalSettings(&a, &b, false), c.loose) << c.what;
        EXPECT_EQ(Job::equalSettings(&a, &b, true), c.strict) << c.what;
    }
    // Neither job has a target here. Two missing records must not count as equal settings.
    Job a(QStringLiteral("/tmp")), b(QStringLiteral("/tmp"));
    EXPECT_FALSE(Job::equalSettings(&a, &b, false)) << "no records";
    a.createDefaultTarget();
    b.createDefaultTarget();
    // The targets are both fresh defaults now, which leaves the measuring mode as the difference
    // that makes the result false.
    b.measuringMode = 0;
    EXPECT_FALSE(Job::equalSettings(&a, &b, false)) << "measuring mode";
    // The first job is complete, so the null second job alone has to give false, without being
    // dereferenced.
    EXPECT_FALSE(Job::equalSettings(&a, nullptr, false));
}

// Reading a job file fills an empty tolerance-set field from the job's "VLTSettingsFile"; a job
// so filled has the same settings as the job it was read from.
TEST_F(JobRecordTest, AToleranceSetFieldFilledFromTheJobIsNoChange)
{
    // The two fields go into Control_Settings_File of either job. An empty field stands for the
    // job's own property: empty against T3_wide.xml is equal because the property names
    // T3_wide.xml, and empty against Press.xml is not.
    struct Case {
        const char* what;
        const char* fieldA;
        const char* fieldB;
        bool equal;
    } const cases[] = {
        {"filled from the job's own set", "", "Tolerances/T3_wide.xml", true},
        {"filled on both sides", "Tolerances/T3_wide.xml", "Tolerances/T3_wide.xml", true},
        {"another set", "", "Tolerances/Press.xml", false},
        {"other sets on both sides", "Tolerances/Proof.xml", "Tolerances/Press.xml", false},
    };
    for (const Case& c : cases) {
        Job a(QStringLiteral("/tmp")), b(QStringLiteral("/tmp"));
        // Both jobs carry the same property, so the result depends on the two target fields alone.
        for (Job* job : {&a, &b}) {
            job->kind = 4;
            job->createDefaultTarget();
            job->setValue(QStringLiteral("VLTSettingsFile"), QStringLiteral("Tolerances/T3_wide.xml"));
        }
        std::strcpy(a.target->Control_Settings_File, c.fieldA);
        std::strcpy(b.target->Control_Settings_File, c.fieldB);
        EXPECT_EQ(Job::equalSettings(&a, &b, false), c.equal) << c.what;
        // The empty field may be on either side, so swapping the arguments must not change the
        // answer.
        EXPECT_EQ(Job::equalSettings(&b, &a, false), c.equal) << c.what << ", reversed";
    }
}

TEST_F(JobRecordTest, InfoTextLines)
{
    // Without a target record there is no patch count to print, and the text ends after the
    // measuring line.
    Job chart(QStringLiteral("/tmp"));
    chart.name = QStringLiteral("Sheet");
    EXPECT_EQ(chart.infoText(), QStringLiteral("Name: Sheet\nMeasuring: Reflection\n"));

    Job vlt(QStringLiteral("/tmp"));
    vlt.kind = 4;
    vlt.name = QStringLiteral("Press_Gloss");
    vlt.measuringMode = 0;
    // With a target the patch count line appears. VLTReferenceFile is never set on this job, yet
    // its label is still printed, with nothing after it.
    vlt.createDefaultTarget();
    vlt.target->Number_of_Patches = 54;
    vlt.setValue(QStringLiteral("VLTSettingsFile"), QStringLiteral("Tolerances/t.xml"));
    // The whole text is compared, so the order of the lines and the space before the colon in the
    // last label are fixed as well.
    EXPECT_EQ(vlt.infoText(), QStringLiteral("Name: Press_Gloss\nMeasuring: Transmission\nPatch count: 54\n"
                                             "VLT Reference File: \nTolerance Set : Tolerances/t.xml\n"));

    // This job has no target, and only the end of its text is checked. The unset tolerance set
    // again leaves a bare label.
    Job pictal(QStringLiteral("/tmp"));
    pictal.kind = 7;
    pictal.name = QStringLiteral("P");
    pictal.setValue(QStringLiteral("PQReportTemplate"), QStringLiteral("Basic"));
    EXPECT_TRUE(pictal.infoText().endsWith(QStringLiteral("Report type: Basic\nTolerance Set : \n")));
}

TEST_F(JobRecordTest, ValidationTexts)
{
    // The names stored in a job are relative to this folder: "References/press.txt" is looked up
    // as the folder plus "/References/press.txt". The files must exist before the table runs.
    const QString vlt = Utils::GetVltFolder();
    QDir().mkpath(vlt + QStringLiteral("/Tolerances"));
    QDir().mkpath(vlt + QStringLiteral("/References"));
    ASSERT_TRUE(writeFile(vlt + QStringLiteral("/References/press.txt"), "ref"));
    ASSERT_TRUE(writeFile(vlt + QStringLiteral("/Tolerances/gloss.xml"), "<t/>"));
    ASSERT_TRUE(writeFile(vlt + QStringLiteral("/media.txt"), "m"));

    // Each failing row has a single fault, so its error text does not depend on the order of the
    // checks. The text is compared only where ok is false.
    struct Case {
        const char* what;
        const char* reference;
        const char* vltReference; // null: no property
        const char* settings;
        bool ok;
        QString error;
    } cases[] = {
        {"all present", "References/press.txt", "media.txt", "Tolerances/gloss.xml", true, {}},
        {"Windows separators", "References\\press.txt", "media.txt", "Tolerances\\gloss.xml", true, {}},
        {"missing reference", "References/none.txt", nullptr, "Tolerances/gloss.xml", false,
         "The reference file does not exist: " + vlt + "/References/none.txt"},
        {"missing VLT reference", "References/press.txt", "gone.txt", "Tolerances/gloss.xml", false,
         "The VLT reference file does not exist: " + vlt + "/gone.txt"},
        {"empty VLT reference is not checked", "References/press.txt", "", "Tolerances/gloss.xml", true, {}},
        {"no tolerance file", "References/press.txt", nullptr, nullptr, false, "No tolerance file set."},
        {"missing tolerance file", "References/press.txt", nullptr, "Tolerances/x.xml", false,
         "The tolerance file does not exist: " + vlt + "/Tolerances/x.xml"},
    };
    // A new job for each row keeps a property set by one row out of the next.
    for (const auto& c : cases) {
        Job job(vlt);
        job.kind = 4;
        job.createDefaultTarget();
        std::strcpy(job.target->Reference_File_Name, c.reference);
        // A null must skip the call, because setting an empty value is a different case: the table
        // has rows both for an empty VLT reference and for none at all.
        if (c.vltReference)
            job.setValue(QStringLiteral("VLTReferenceFile"), QString::fromLatin1(c.vltReference));
        if (c.settings)
            job.setValue(QStringLiteral("VLTSettingsFile"), QString::fromLatin1(c.settings));
        // The marker shows that validate() writes the error text on failure and leaves it alone on
        // success.
        QString error = QStringLiteral("untouched");
        EXPECT_EQ(job.validate(error), c.ok) << c.what;
        EXPECT_EQ(error, c.ok ? QStringLiteral("untouched") : c.error) << c.what;
    }

    // Kind 2 is judged by its command list. One entry is enough to pass, although this job has
    // neither a target nor a tolerance file.
    Job spot(vlt);
    spot.kind = 2;
    QString error;
    EXPECT_FALSE(spot.validate(error));
    EXPECT_EQ(error, QStringLiteral("The job contains no command list."));
    spot.commandList = {QStringLiteral("MEASURE")};
    EXPECT_TRUE(spot.validate(error));

    // With no target and no properties, kind 7 fails on the tolerance file, not on a missing
    // command list.
    Job pictal(vlt);
    pictal.kind = 7;
    EXPECT_FALSE(pictal.validate(error));
    EXPECT_EQ(error, QStringLiteral("No tolerance file set."));
}

TEST_F(JobRecordTest, CopiesKeepTheirOwnRecordAndSyncMarks)
{
    Job source(QStringLiteral("/jobs"));
    source.createDefaultTarget();
    source.identicalToUnit = true;
    source.spotMeasurementsPending = true;
    source.cloudSettings().device = QStringLiteral("Press 1");
    source.setValue(QStringLiteral("deltaE"), QStringLiteral("2"));

    // The copy constructor carries identicalToUnit over but resets spotMeasurementsPending, which
    // was true in the source.
    Job copy(source);
    EXPECT_TRUE(copy.identicalToUnit);
    EXPECT_FALSE(copy.spotMeasurementsPending);
    ASSERT_NE(copy.target, nullptr);
    // The copy needs a target record of its own. With a shared pointer, an edit to one job would
    // show up in the other.
    EXPECT_NE(copy.target, source.target);
    EXPECT_EQ(copy.target->Heap, nullptr);
    EXPECT_EQ(copy.cloudSettings().device, QStringLiteral("Press 1"));

    Job assigned(QStringLiteral("/other"));
    assigned.cloudSettings().device = QStringLiteral("mine");
    // The spies are attached before the assignment, which has to emit each signal exactly once.
    QSignalSpy hash(&assigned, &Job::jobHashChanged);
    QSignalSpy sync(&assigned, &Job::jobSyncStateChanged);
    // Nothing touches this job's cloud settings, so it serves as a source that has none to hand
    // over.
    Job noCloud(QStringLiteral("/jobs"));
    assigned = noCloud;
    EXPECT_EQ(assigned.cloudSettings().device, QStringLiteral("mine")) << "a source without cloud settings leaves ours";
    EXPECT_EQ(hash.count(), 1);
    EXPECT_EQ(sync.count(), 1);
    // This source does have cloud settings, so they replace "mine". The folder is taken over too
    // and changes from /other to /jobs.
    assigned = source;
    EXPECT_EQ(assigned.cloudSettings().device, QStringLiteral("Press 1"));
    EXPECT_EQ(assigned.folder, QStringLiteral("/jobs"));
}

TEST_F(JobRecordTest, RenameMovesTheFileBeforeAnyoneHearsOfIt)
{
    QTemporaryDir dir;
    Job job(dir.path());
    job.kind = 4;
    job.name = QStringLiteral("Press_Gloss");
    job.createDefaultTarget();
    // The job has to be on disk first, or the rename would have no file to move.
    ASSERT_TRUE(job.save());
    job.onUnit = true;
    QSignalSpy has(&job, &Job::jobNameHasChanged);
    QSignalSpy was(&job, &Job::jobNameWasChanged);

    // Renaming a job to the name it already has counts as a failure and must not emit anything.
    EXPECT_FALSE(job.rename(QStringLiteral("Press_Gloss")));
    EXPECT_EQ(has.count(), 0) << "nothing was renamed";

    // A file that already uses the new name blocks the rename. The job keeps its name, listeners
    // hear nothing, and the content of the other file survives.
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("Taken.xml")), "x"));
    EXPECT_FALSE(job.rename(QStringLiteral("Taken")));
    EXPECT_EQ(job.name, QStringLiteral("Press_Gloss"));
    EXPECT_EQ(has.count(), 0);
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("Taken.xml"))), QByteArray("x"));

    ASSERT_TRUE(job.rename(QStringLiteral("Press2_Matt")));
    EXPECT_EQ(has.count(), 1);
    // Both signals carry the old name, but in different forms: jobNameHasChanged gives the bare
    // job name, jobNameWasChanged the file name with its extension.
    EXPECT_EQ(has[0][0].toString(), QStringLiteral("Press_Gloss"));
    EXPECT_EQ(was.count(), 1);
    EXPECT_EQ(was[0][0].toString(), QStringLiteral("Press_Gloss.xml"));
    // The media property follows the part of the name after the underscore, so Press2_Matt gives
    // Matt.
    QString media;
    job.getValue(QStringLiteral("VLTMedia"), media);
    EXPECT_EQ(media, QStringLiteral("Matt"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Press2_Matt.xml"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Press_Gloss.xml"))));

    // This name has no underscore and so no part after one. The property must still read Matt.
    ASSERT_TRUE(job.rename(QStringLiteral("Matt")));
    job.getValue(QStringLiteral("VLTMedia"), media);
    EXPECT_EQ(media, QStringLiteral("Matt"));
}

TEST_F(JobRecordTest, RenamingAVersion3JobLeavesOnlyTheXmlFile)
{
    QTemporaryDir dir;
    // The rename removes the old file, so the test works on a copy of the fixture.
    ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("chart_v3.txt")), dir.filePath(QStringLiteral("Old.txt"))));
    Job job(dir.path());
    ASSERT_TRUE(job.load(dir.filePath(QStringLiteral("Old.txt"))));
    ASSERT_TRUE(job.isVersion3);
    // A rename also converts the job: Old.txt goes away, New.xml appears, and no New.txt is left
    // beside it. The version flag has to be cleared as well, so that filePath() points to the XML
    // file.
    ASSERT_TRUE(job.rename(QStringLiteral("New")));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("New.xml"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("New.txt"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Old.txt"))));
    EXPECT_FALSE(job.isVersion3);
    EXPECT_EQ(job.filePath(), dir.filePath(QStringLiteral("New.xml")));

    // A second job reads the new file from disk, which proves that the target was written and not
    // just kept in memory.
    Job reloaded(dir.path());
    ASSERT_TRUE(reloaded.load(job.filePath()));
    EXPECT_EQ(reloaded.target->Patches_X, 12);
}

TEST_F(JobRecordTest, JobNameFromFile)
{
    // Both kinds of slash end the folder part, and only the last extension is cut, so "A.b.xml"
    // gives "A.b". A name without an extension stays whole.
    EXPECT_EQ(jobNameFromFile(QStringLiteral("C:\\jobs\\A.b.xml")), QStringLiteral("A.b"));
    EXPECT_EQ(jobNameFromFile(QStringLiteral("/data/jobs/Plain")), QStringLiteral("Plain"));
    EXPECT_EQ(jobNameFromFile(QStringLiteral("rel/x.txt")), QStringLiteral("x"));
}

} // namespace
