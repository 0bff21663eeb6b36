// The PQ report step: the page form's PDF beside the kept measurement, read back by pdftotext and
// its M-Score recomputed by an independent checker from the ".bin"; the job-data codes; a missing
// measurement; the pass digit of stored image-quality measurements; the shipped template and
// tolerance set.
#include "../LibraryHome.h"
#include "OpenedFiles.h"
#include "PqReportFixture.h"

#include "foundation/ColourTransforms.h"
#include "foundation/PromptService.h"
#include "reportengine/ReportEngineInterface.h"
#include "evaluationcore/UniformityMeans.h"
#include "reports/GStepRptPQReport.h"
#include "reports/QcVerdictEvaluator.h"
#include "reports/ShippedQcTemplates.h"

#include <QProcess>
#include <QToolButton>

namespace {

// A timeout or a non-zero exit code gives a "<failed: ...>" text with the program's error output,
// not an empty string. A comparison with the result then fails and shows the reason in its
// message.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<failed: %1>").arg(QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A form whose rows drift by 0.6 and columns by 0.3 L*, with some a* noise.
void drifting(int row, int column, double lab[3])
{
    // On the 6 x 9 form L* runs from 70 at the first patch to 70 + 3.0 + 2.4 = 75.4 at the last.
    lab[0] = 70 + 0.6 * row + 0.3 * column;
    // The remainder keeps a* between 0 and 0.8 in steps of 0.2: row 1, column 2 gives 13 % 5 = 3,
    // so 0.6. It depends on the position alone, so reference and measurement get the same noise.
    lab[1] = ((row * 7 + column * 3) % 5) * 0.2;
    lab[2] = -2;
}

// Gives each patch the same colour, so the form has no spread between its patches. The fixture's
// shift moves them all alike, which is why ValuesAnsweredByName can expect the full score of 100.
void uniform(int, int, double lab[3])
{
    lab[0] = 80;
    lab[1] = 1;
    lab[2] = -1;
}

class PqReportStepTest : public LibraryHome {
protected:
    void SetUp() override
    {
        LibraryHome::SetUp();
        GBaseWizard::useNativeMeasurementFiles();
        ColourTransforms::createColorTransforms();
        installShippedPqTemplates();
    }
    void TearDown() override
    {
        LibraryHome::TearDown();
    }
    // As a member it exists before SetUp and until after TearDown, so file URLs opened through
    // QDesktopServices during a test land in its list and not on the desktop.
    OpenedFiles opened;
};

} // namespace

TEST_F(PqReportStepTest, PageWritesThePdfBesideTheKeptMeasurement)
{
    PqReportFolder folder(6, 9, drifting);
    PqReportWizard wizard(folder);
    GStepRptPQReport step(false, &wizard);
    step.enterStep();

    EXPECT_EQ(step.pdfPath, folder.measurementFile(".pdf"));
    ASSERT_TRUE(QFileInfo::exists(folder.measurementFile(".pdf")));
    EXPECT_TRUE(QFileInfo::exists(folder.measurementFile(".bin")));
    EXPECT_TRUE(step.preview->printButton()->isEnabled());

    // The checker works from the stored ".bin", not from the step's values. Its output is compared
    // as text, so the trailing newline is trimmed and both sides must write the number alike.
    const QString expected = run(QStringLiteral("/usr/bin/python3"),
        {QStringLiteral(TESSORA_SOURCE_DIR "/tests/checkers/pq_mscore.py"), folder.measurementFile(".bin")}).trimmed();
    EXPECT_EQ(step.values.value(QStringLiteral("MScore")), expected);
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), folder.measurementFile(".pdf"), QStringLiteral("-")});
    // The rating is looked up from the checker's number, so the PDF has to show a meaning that
    // fits the recomputed score.
    const QString meaning = QString::fromLatin1(pqMScoreRating(expected.toInt()));
    // Date and time come from the digits of the measurement name: "20240503140700" reads as
    // 2024-05-03 / 14.07, with the seconds dropped. The printer, media and tolerance set come from
    // the fixture's job values.
    for (const QString& shown : {expected, meaning, QStringLiteral("2024-05-03 / 14.07"), QStringLiteral("Press 7"),
             QStringLiteral("Matt"), QStringLiteral("Wide.xml"), QStringLiteral("Zudiruv QMX 2"), QStringLiteral("4.7.19"),
             QString::fromLatin1(PqReportFolder::MeasurementName)})
        EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << "\n" << text.toStdString();

    // Print writes the same file again and opens it.
    step.PrintReport();
    // The list must hold exactly one path, so this also shows that enterStep, which ran before,
    // wrote the PDF without opening it.
    EXPECT_EQ(opened.paths, QStringList{folder.measurementFile(".pdf")});
    // Entering again answers each field once and keeps the measurement.
    step.enterStep();
    EXPECT_TRUE(QFileInfo::exists(folder.measurementFile(".bin")));
}

// A template that cannot be read makes no report: an empty page is not the report of the stored
// measurement, and the user learns which measurement is kept without it and why.
TEST_F(PqReportStepTest, ATemplateThatCannotBeReadLeavesTheStoredMeasurementWithoutAnEmptyReport)
{
    QStringList boxes;
    // The answerer refers to the local `boxes`, so it is replaced further down before that list
    // goes out of scope.
    PromptService::setAnswerer([&boxes](const PromptService::Message& message) {
        boxes << message.text;
        return QMessageBox::Ok;
    });
    PqReportFolder folder(3, 4, uniform);
    PqReportWizard wizard(folder);
    wizard.setMeasurementStored(true);
    GStepRptPQReport step(false, &wizard);
    // The step must exist first because it supplies the template path, and the file must be gone
    // before enterStep prints the report.
    ASSERT_TRUE(QFile::remove(step.reportTemplatePath()));
    step.enterStep();
    PromptService::setAnswerer({});

    EXPECT_FALSE(QFileInfo::exists(folder.measurementFile(".pdf")));
    EXPECT_TRUE(step.pdfPath.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(folder.measurementFile(".bin")));
    // ASSERT ends the test here when no box came, so that boxes[0] below is not read from an empty
    // list.
    ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
    // One arg call with three strings fills the places in a single pass, so a percent sign inside
    // a path is not taken for another place.
    const QString said = QStringLiteral("The measurement %1 is stored, but %2 was not written: The report template %3 "
                                        "could not be read.")
                             .arg(folder.measurementFile(".bin"), folder.measurementFile(".pdf"),
                                  QDir::toNativeSeparators(step.reportTemplatePath()));
    EXPECT_EQ(boxes[0].toStdString(), said.toStdString());
}

TEST_F(PqReportStepTest, ValuesAnsweredByName)
{
    PqReportFolder folder(3, 4, uniform);
    PqReportWizard wizard(folder);
    GStepRptPQReport step(false, &wizard);
    step.enterStep();
    const std::pair<const char*, QString> cases[] = {
        {"MScore", "100"}, {"MScoreMeaning", "Perfect"}, {"DateTime", "2024-05-03 / 14.07"}, {"Printer", "Press 7"},
        {"Media", "Matt"}, {"ToleranceSet", "Wide.xml"}, {"MeasurementDevice", "Zudiruv QMX 2 "},
        {"Measurement", PqReportFolder::MeasurementName}, {"TessoraVersion", "4.7.19"}};
    for (const auto& [name, text] : cases) {
        QVariant value;
        // The answer comes back through the variant passed by reference, in the same form in which
        // the engine's setValue signal asks for a variable.
        step.setValue(0, QString::fromLatin1(name), value, 0);
        EXPECT_EQ(value.toString(), text) << name;
    }
    // A name that setValue does not answer must leave the caller's variant as it was, not blank
    // it. "Date" is such a name, while the date itself is answered within "DateTime".
    QVariant untouched(QStringLiteral("kept"));
    step.setValue(0, QStringLiteral("Date"), untouched, 0);
    EXPECT_EQ(untouched.toString(), QStringLiteral("kept"));
}

TEST_F(PqReportStepTest, MissingMeasurementGivesEmptyNamesAndLastReport)
{
    PqReportFolder folder(3, 4, drifting);
    PqReportWizard wizard(folder);
    // The fixture stores its one measurement under a 2024 name, so no file belongs to this one.
    // The step still has to run through, with empty names, a score of 0 and a report under a fixed
    // name.
    wizard.stepValues.insert(QStringLiteral("LastMeasurement"), QStringLiteral("Form-2099010100000010"));
    GStepRptPQReport step(false, &wizard);
    step.enterStep();
    for (const char* name : {"Measurement", "Date", "Time", "MeasurementDevice"})
        EXPECT_TRUE(step.values.value(QString::fromLatin1(name)).isEmpty()) << name;
    EXPECT_EQ(step.values.value(QStringLiteral("MScore")), QStringLiteral("0"));
    EXPECT_EQ(step.values.value(QStringLiteral("MScoreMeaning")), QStringLiteral("Poor"));
    // reportFileName carries no extension; the PDF is this path with ".pdf" added.
    EXPECT_EQ(step.reportFileName(), folder.measurementsFolder() + QStringLiteral("/lastReport"));
    EXPECT_TRUE(QFileInfo::exists(folder.measurementsFolder() + QStringLiteral("/lastReport.pdf")));
}

TEST_F(PqReportStepTest, JobDataCodes)
{
    PqReportFolder folder(3, 4, drifting);
    struct Case {
        const char* name;
        const char* key;
        const char* value; // null removes the key
        int code;
        bool result;
    };
    // The first row changes nothing and must give code 0. Each later row spoils one value, so its
    // code can be traced to that value alone.
    const Case cases[] = {
        {"complete", nullptr, nullptr, 0, true},
        {"reference type 4", "PQReferenceType", "4", 2, false},
        {"no tolerance set", "PQSettingsFile", nullptr, 3, false},
        {"reference missing", "PQReferenceFile", "VLTReferences/None.txt", 5, false},
    };
    for (const Case& c : cases) {
        // Works on a new copy of the folder's job, so each case begins from the complete set of
        // values.
        Job job(*folder.job);
        if (c.key && c.value)
            job.setValue(QString::fromLatin1(c.key), QString::fromLatin1(c.value));
        else if (c.key)
            job.removeValue(QString::fromLatin1(c.key));
        GStepRptPQReport step(true, nullptr);
        step.jobsManager = &folder.manager;
        // None of the cases expects -1, so a call that leaves the code unwritten is noticed, even
        // where 0 is expected.
        int code = -1;
        EXPECT_EQ(step.loadPqJobData(&job, QString::fromLatin1(PqReportFolder::MeasurementName), &code), c.result) << c.name;
        EXPECT_EQ(code, c.code) << c.name;
    }
    GStepRptPQReport step(true, nullptr);
    int code = -1;
    // A null job is refused with its own code, 1, and this step has not been given a jobs manager
    // at that point.
    EXPECT_FALSE(step.loadPqJobData(nullptr, QString(), &code));
    EXPECT_EQ(code, 1);
    // A chart reference that cannot be loaded does not stop the run.
    Job job(*folder.job);
    std::strcpy(job.target->Reference_File_Name, "References/Gone.ref");
    step.jobsManager = &folder.manager;
    EXPECT_TRUE(step.loadPqJobData(&job, QString::fromLatin1(PqReportFolder::MeasurementName), &code));
    // Runs on what loadPqJobData has just put into the step, so the two calls have to stay in this
    // order.
    EXPECT_TRUE(step.evaluateMeasurement());
}

TEST_F(PqReportStepTest, TheVerdictGivesThePassDigitOfStoredMeasurements)
{
    PqReportFolder folder(3, 4, drifting);
    PqReportWizard wizard(folder);
    // The evaluator has to be installed before a name is made, since the pass digit in the name is
    // its verdict.
    installReportVerdictEvaluator();
    // The measurement to be judged is read from "lastMeasurement.bin", so a copy of the stored one
    // is put there under that name.
    ASSERT_TRUE(QFile::copy(folder.measurementFile(".bin"), folder.measurementsFolder() + "/lastMeasurement.bin"));
    const QString within = GBaseWizard::makeMeasurementFileName(Utils::PictalKind, QStringLiteral("Form"), &wizard);
    // The pass digit is the last but one character: a name ending in "10" gives "10" and then "1",
    // leaving out the condition digit.
    EXPECT_EQ(within.right(2).left(1), QStringLiteral("1")) << within.toStdString();

    // The measurement lies 0.5 off its reference: a tighter average limit fails it.
    ToleranceSettings strict(1000.0f);
    strict.reportTypes = {"Fogra_M-Score"};
    strict.averageTotalError = 0.1f;
    // Overwrites the set that the job names, so the second name must be judged by the limits now
    // on disk. An offset of 0.5 lies below the fixture's 3.0 but above 0.1.
    ASSERT_TRUE(strict.save(folder.pictal + "/Tolerances/Wide.xml"));
    const QString outside = GBaseWizard::makeMeasurementFileName(Utils::PictalKind, QStringLiteral("Form"), &wizard);
    EXPECT_EQ(outside.right(2).left(1), QStringLiteral("0")) << outside.toStdString();
}

TEST_F(PqReportStepTest, ShippedTemplateAndToleranceSet)
{
    EXPECT_TRUE(QFileInfo::exists(Utils::GetDataFolder() + QStringLiteral("/PQReportTemplate/Fogra_M-Score/PQReport.xml")));
    // An unknown template name falls back to the folder of the shipped template instead of giving
    // an empty path.
    EXPECT_EQ(Utils::GetPqReportTemplateFolder(QStringLiteral("NoSuchTemplate")),
              Utils::GetPqReportTemplateFolder(QStringLiteral("Fogra_M-Score")));
    // Starts from 0, so that the limit above 0 checked below shows that the file was read.
    ToleranceSettings wide(0.0f);
    ASSERT_TRUE(wide.load(Utils::GetPictalFolder() + QStringLiteral("/Tolerances/T3_wide.xml")));
    EXPECT_TRUE(wide.hasReportType("Fogra_M-Score"));
    EXPECT_GT(wide.averageTotalError, 0.0f);
}
