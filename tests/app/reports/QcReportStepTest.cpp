// The QC report step: the headless report of a fixture job read back by pdfinfo, pdftotext,
// colormath and xmllint; the checker and fixed rules by report type; the job-data codes; the texts
// of criteria; the page form with its preview, re-entered; failures of the PDF and of the report
// library; the verdict in stored measurement names; the shipped templates.
#include "../../support/UserUmask.h"
#include "../LibraryHome.h"
#include "OpenedFiles.h"
#include "QcReportFixture.h"

#include "evaluationcore/FograPSD2022ToleranceChecker.h"
#include "evaluationcore/G7ToleranceCheckers.h"
#include "evaluationcore/MeasurementStatistics.h"
#include "foundation/ColourTransforms.h"
#include "foundation/PromptService.h"
#include "reportengine/ReportEngineInterface.h"
#include "reports/GStepRptQCReport.h"
#include "reports/QcVerdictEvaluator.h"
#include "reports/ShippedQcTemplates.h"
#include "chart/definition/Chart.h"
#include "chart/definition/ChartCollection.h"
#include "chart/definition/ShippedCharts.h"
#include "evaluationcore/ReferenceFile.h"
#include "jobs/ChartTemplate.h"
#include "reports/ToleranceSettings.h"
#include "vltcore/CriterionRules.h"
#include "vltcore/NumberText.h"
#include "wizard/GBaseWizard.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QLabel>
#include <QToolButton>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

QString runOutput(const QString& command, int* status)
{
    QString out;
    if (FILE* pipe = popen(command.toUtf8().constData(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out += QString::fromUtf8(buffer, qsizetype(n));
        *status = WEXITSTATUS(pclose(pipe));
    }
    return out;
}

// The outside checks of check_qc_report.py; empty when they pass.
QString outsideCheck(const QcReportFolder& folder, const QString& xml, const QStringList& options)
{
    QString command = QStringLiteral("/usr/bin/python3 '" TESSORA_SOURCE_DIR "/tests/app/reports/check_qc_report.py' '%1' '%2' '" TESSORA_SOURCE_DIR
                                     "/tests/reportlib/vlt-report.xsd' '%3'")
                          .arg(folder.measurementFile(".pdf"), xml, folder.writePairs());
    for (const QString& option : options)
        command += QStringLiteral(" '%1'").arg(option);
    int status = -1;
    const QString out = runOutput(command + QStringLiteral(" 2>&1"), &status);
    return status == 0 ? QString() : out;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class QcReportStepTest : public LibraryHome {
protected:
    void SetUp() override
    {
        LibraryHome::SetUp();
        GBaseWizard::useNativeMeasurementFiles();
        ColourTransforms::createColorTransforms();
        installShippedQcTemplates();
        PromptService::setAnswerer([this](const PromptService::Message& message) {
            boxes << message.title + QStringLiteral(": ") + message.text;
            return QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        PromptService::setAnswerer({});
        GBaseWizard::setVerdictEvaluator({});
    }

    // A headless step loaded with the folder's job and measurement.
    static std::unique_ptr<GStepRptQCReport> headless(QcReportFolder& folder)
    {
        auto step = std::make_unique<GStepRptQCReport>(true, nullptr);
        step->showPrintDialog = false;
        step->jobsManager = &folder.manager;
        int code = -1;
        QString condition = QStringLiteral("M1");
        EXPECT_TRUE(step->loadJobData(folder.job, QString::fromLatin1(QcReportFolder::MeasurementName) + ".bin", &code,
                                      &condition))
            << code;
        return step;
    }

    // The headless report of the folder's stored measurement as "Show QC Report" makes it, when
    // something it is made from is spoilt: one box naming `file` and `reason`, and no PDF or XML.
    std::unique_ptr<GStepRptQCReport> reportStored(QcReportFolder& folder, const QString& file, const QString& reason)
    {
        boxes.clear();
        auto step = std::make_unique<GStepRptQCReport>(true, nullptr);
        step->showPrintDialog = false;
        step->jobsManager = &folder.manager;
        step->reportStoredMeasurement(folder.job, QString::fromLatin1(QcReportFolder::MeasurementName) + ".bin",
                                      QStringLiteral("M1"));
        EXPECT_EQ(boxes.size(), 1);
        const QString box = boxes.value(0);
        EXPECT_TRUE(box.contains(QDir::toNativeSeparators(file))) << box.toStdString();
        EXPECT_TRUE(box.contains(reason)) << box.toStdString();
        EXPECT_FALSE(QFile::exists(folder.measurementFile(".pdf")));
        EXPECT_FALSE(QFile::exists(folder.measurementFile(".xml")));
        return step;
    }

    OpenedFiles opened;
    QStringList boxes;
};

TEST_F(QcReportStepTest, TheHeadlessReportOfTheFixtureReadsBackOutside)
{
    QcReportFolder folder(6);
    const QByteArray stored = readFile(folder.measurementFile(".bin"));
    auto step = headless(folder);
    step->enterStep();
    EXPECT_TRUE(step->ready);
    EXPECT_EQ(step->reportDone, 1);
    ASSERT_TRUE(step->parser.succeeded());
    EXPECT_EQ(step->pdfPath, folder.measurementFile(".pdf"));
    EXPECT_TRUE(opened.paths.isEmpty()) << "the headless report opens nothing";
    EXPECT_EQ(outsideCheck(folder, folder.measurementFile(".xml"), {"--text", "2024-05-03/14.07", "--patches", "6"}),
              QString());
    EXPECT_EQ(readFile(folder.measurementFile(".bin")), stored) << "the stored measurement stays as it was";
    EXPECT_EQ(step->getPatchValue(0, 0), QStringLiteral("P1"));
    EXPECT_EQ(step->getPatchValue(1, 5), QStringLiteral("55.80"));
    EXPECT_EQ(step->getPatchValue(6, 0), QString()) << "beyond the patches";
    bool ok = false;
    EXPECT_EQ(step->getMeasurementDevice(ok), QStringLiteral("Zudiruv QMX 2 "));
    EXPECT_TRUE(ok);
}

// The report's PDF and the library's report XML are as readable as the measurement they report,
// and so are the shipped templates and tolerance sets the program installs: under the user's umask
// every file the program writes gets the same mode, whatever that umask is.
TEST_F(QcReportStepTest, TheReportsAndEveryOtherOutputHaveTheModeOfTheMeasurementFiles)
{
    const QString templates = Utils::GetDataFolder() + QStringLiteral("/VLTReportTemplate");
    for (const mode_t mask : {mode_t(022), mode_t(002)}) {
        SCOPED_TRACE(mask == 022 ? "umask 022" : "umask 002");
        QDir(Utils::GetVltFolder()).removeRecursively();
        QDir(templates).removeRecursively();
        const UserUmask umask(mask);
        installShippedQcTemplates();
        QcReportFolder folder(6);
        auto step = headless(folder);
        step->enterStep();
        ASSERT_EQ(step->reportDone, 1);
        const auto mode = [](const QString& path) { return FileMode(QFile::encodeName(path).toStdString()); };
        const mode_t measurement = mode(folder.measurementFile(".bin"));
        EXPECT_EQ(measurement, umask.newFileMode());
        EXPECT_EQ(mode(folder.measurementFile(".pdf")), measurement);
        EXPECT_EQ(mode(folder.measurementFile(".xml")), measurement);
        for (const QString& root : {Utils::GetVltFolder(), templates}) {
            QDirIterator files(root, QDir::Files, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                const QString path = files.next();
                // The measurement's CxF is the test's copy of a fixture.
                if (!path.endsWith(QStringLiteral(".cxf"))) {
                    EXPECT_EQ(mode(path), measurement) << path.toStdString();
                }
            }
        }
    }
}

TEST_F(QcReportStepTest, TheCheckerFollowsTheReportType)
{
    struct Case {
        const char* type;
        const char* checker; // null: fixed rules
        FograPSD2022ToleranceChecker::Groups groups;
    };
    const Case cases[] = {
        {"IDEAllianceG7MasterPassFail-Targeted", "Targeted", {}},
        {"IDEAllianceG7MasterPassFail-Colorspace-Proof", "Proof", {}},
        {"IDEAllianceG7MasterPassFail-Colorspace-Press", "Press", {}},
        {"FOGRA_PSD_2022", "Fogra", {true, true, true, true}},
        {"FOGRA_PSD_2022_Side-by-Side", "Fogra", {false, false, true, false}},
        {"FOGRA_PSD_2022_mediarelative", "Fogra", {false, false, false, true}},
        {"QUENVARI_VLT", nullptr, {}},
        {"FOGRA_PSD", nullptr, {}},
        {"FOGRA_PSD_REL", nullptr, {}},
        {"IDEAllianceDCS_2009", nullptr, {}},
        {"IDEAllianceCW_2013", nullptr, {}},
        {"fogra_psd_2022", nullptr, {}},
        {"My own template", nullptr, {}},
    };
    for (const Case& c : cases) {
        QcEvaluation evaluation;
        evaluation.createToleranceChecker(QString::fromLatin1(c.type));
        EXPECT_EQ(evaluation.checker, nullptr) << "no tolerance set, no checker";
        evaluation.toleranceSettings = std::make_unique<ToleranceSettings>(1000.0f);
        evaluation.createToleranceChecker(QString::fromLatin1(c.type));
        const ToleranceChecker* checker = evaluation.checker.get();
        if (!c.checker) {
            EXPECT_EQ(checker, nullptr) << c.type;
            continue;
        }
        const std::string want = c.checker;
        if (want == "Targeted")
            EXPECT_EQ(typeid(*checker), typeid(G7MPFTargetedToleranceChecker)) << c.type;
        else if (want == "Proof")
            EXPECT_EQ(typeid(*checker), typeid(G7MPFColorspaceProofToleranceChecker)) << c.type;
        else if (want == "Press")
            EXPECT_EQ(typeid(*checker), typeid(G7MPFColorspacePressToleranceChecker)) << c.type;
        else {
            ASSERT_EQ(typeid(*checker), typeid(FograPSD2022ToleranceChecker)) << c.type;
            // A disabled group passes whatever its value: a failing value of each group tells.
            const auto* fogra = static_cast<const FograPSD2022ToleranceChecker*>(checker);
            EXPECT_EQ(!fogra->checkValue(24, 5000.0), c.groups.cp) << c.type;
            EXPECT_EQ(!fogra->checkValue(30, 5000.0), c.groups.vp) << c.type;
            EXPECT_EQ(!fogra->checkValue(36, 5000.0), c.groups.ma) << c.type;
            EXPECT_EQ(!fogra->checkValue(39, 5000.0), c.groups.mr) << c.type;
        }
    }
}

TEST_F(QcReportStepTest, FixedRulesJudgeWithoutAChecker)
{
    struct Case {
        const char* type;
        const char* toleranceType;
        double average, paper, special;
        int verdict;
    };
    // Thresholds: average 2, paper 3, grey balance (also the IDEAlliance grey patches) 1. Only the
    // deciding criteria fail the report: the paper white not for the IDEAlliance report types, the
    // IDEAlliance grey patches only for a tolerance set of those types.
    const Case cases[] = {
        {"QUENVARI_VLT", "QUENVARI_VLT", 1.0, 1.0, 0.5, 1},
        {"QUENVARI_VLT", "QUENVARI_VLT", 2.0, 1.0, 0.5, 3},  // at the threshold fails
        {"QUENVARI_VLT", "QUENVARI_VLT", 1.995, 1.0, 0.5, 3}, // as shown, "2.00"
        {"QUENVARI_VLT", "QUENVARI_VLT", 1.994, 1.0, 0.5, 1}, // as shown, "1.99"
        {"QUENVARI_VLT", "QUENVARI_VLT", -1.0, -1.0, -1.0, 1}, // not computed never fails
        {"QUENVARI_VLT", "QUENVARI_VLT", 1.0, 4.0, 0.5, 3},
        {"QUENVARI_VLT", "QUENVARI_VLT", 1.0, 1.0, 9.0, 1}, // the grey patches decide only for IDEAlliance sets
        {"IDEAllianceCW_2013", "QUENVARI_VLT", 1.0, 4.0, 0.5, 1}, // no paper-white criterion
        {"IDEAllianceDCS_2009", "QUENVARI_VLT", 1.0, 4.0, 0.5, 1},
        {"IDEAllianceCW_2013", "IDEAllianceCW_2013", 1.0, 1.0, 9.0, 3},
        {"IDEAllianceCW_2013", "IDEAllianceCW_2013", 1.0, 1.0, 0.5, 1},
    };
    for (const Case& c : cases) {
        QcEvaluation evaluation;
        evaluation.toleranceSettings = std::make_unique<ToleranceSettings>(1000.0f);
        evaluation.toleranceSettings->reportTypes = {c.toleranceType};
        evaluation.toleranceSettings->averageTotalError = 2.0f;
        evaluation.toleranceSettings->paperWhiteTotalError = 3.0f;
        evaluation.toleranceSettings->grayBalanceError = 1.0f;
        evaluation.statistics->avgDeltaE = c.average;
        evaluation.statistics->maxPaperDeltaE = c.paper;
        evaluation.statistics->maxGreyLadderDeltaE = c.special;
        evaluation.evaluateResult(QString::fromLatin1(c.type));
        EXPECT_EQ(evaluation.verdict, c.verdict) << c.type << " " << c.average << " " << c.paper << " " << c.special;
    }
}

// A criterion fails at or above its tolerance and a patch only strictly above it, both as the
// report shows them (two decimals); a tolerance of 0 is "< 0.00" and fails every value it judges.
// The verdict follows the deciding criterion's marker.
TEST_F(QcReportStepTest, ACriterionFailsAtItsToleranceAPatchOnlyAboveIt)
{
    struct Case {
        float tolerance;
        double value;
        bool criterionFails, patchFails;
    };
    const Case cases[] = {
        {0.0f, 0.0, true, false}, {0.0f, 0.004, true, false}, {0.0f, 0.01, true, true}, {0.0f, 3.0, true, true},
        {2.5f, 2.5, true, false}, {2.5f, 2.496, true, false}, {2.5f, 2.504, true, false}, {2.5f, 2.51, true, true},
        {2.5f, 2.494, false, false}, {2.5f, 0.0, false, false}, {0.3f, 0.3, true, false}, {0.3f, 0.29, false, false},
    };
    const double paper[3] = {0.0, 0.0, 0.0};
    for (const Case& c : cases) {
        vltcore::ToleranceRecord limits = vltcore::ToleranceRecord::withThreshold(1000.0f);
        limits.maximumTotalError = c.tolerance;
        const vltcore::CriterionJudgement marker = vltcore::judgeCriterion(1, c.value, limits, paper);
        const std::string patch = vltcore::patchStatus(vltcore::PatchClass::Other, c.value, limits, "QUENVARI_VLT");
        const int verdict = vltcore::fixedRulesVerdict(
            [&](int id) { return id == 1 ? c.value : vltcore::NotComputed; }, paper, limits, "QUENVARI_VLT");
        EXPECT_EQ(marker.status, c.criterionFails ? "RED" : "GREEN") << c.tolerance << " " << c.value;
        EXPECT_EQ(marker.limit, "< " + vltcore::formatFixed(c.tolerance, 2)) << c.tolerance;
        EXPECT_EQ(patch, c.patchFails ? "RED" : "GREEN") << c.tolerance << " " << c.value;
        EXPECT_EQ(verdict == vltcore::Failed, c.criterionFails) << c.tolerance << " " << c.value;
    }
}

// Thresholds just above the measured average and maximum pass the report, whatever the criteria
// that do not decide show. Under QUENVARI_VLT the 95th percentile and the weighted lightness, whose
// limits its editor does not set (0 in its sets), are not checked: no red beside a passed verdict.
// Under a template name that is no report type they are judged against those limits, and are red.
TEST_F(QcReportStepTest, ThresholdsJustAboveTheAverageAndMaximumPass)
{
    QcEvaluation evaluation;
    Job job{QString()};
    job.setValue(QStringLiteral("VLTReportTemplate"), QStringLiteral("QUENVARI_VLT"));
    evaluation.job = &job;
    // The shipped set's other thresholds: those the report type does not use are 0.
    evaluation.toleranceSettings = std::make_unique<ToleranceSettings>(0.0f);
    evaluation.toleranceSettings->reportTypes = {"QUENVARI_VLT"};
    evaluation.toleranceSettings->primaryColorsTotalError = 5.0f;
    evaluation.toleranceSettings->paperWhiteTotalError = 3.0f;
    evaluation.toleranceSettings->grayBalanceError = 3.0f;
    MeasurementStatistics& s = *evaluation.statistics;
    s.avgDeltaE = 2.31;
    s.maxDeltaE = 4.87;
    s.avgRelativeDeltaE = 2.6;
    s.maxPaperDeltaE = 0.4;
    s.maxPrimSecDeltaE = 3.2;
    s.avgGreyDeltaE = 1.1;
    s.avgWeightedDeltaL = 0.7;
    s.relativeDeltaE = {2.6, 3.0, 1.0};
    evaluation.toleranceSettings->averageTotalError = 2.32f;
    evaluation.toleranceSettings->maximumTotalError = 4.88f;
    evaluation.evaluateResult(QStringLiteral("QUENVARI_VLT"));
    EXPECT_EQ(evaluation.verdict, 1);
    using Text = QcReportSource::ToleranceText;
    EXPECT_EQ(evaluation.getToleranceValue(Text::Status, 0), "GREEN");
    EXPECT_EQ(evaluation.getToleranceValue(Text::Status, 1), "GREEN");
    EXPECT_EQ(evaluation.getToleranceValue(Text::Status, 7), "RED") << "its limit is the average's, which the user sets";
    EXPECT_EQ(evaluation.getToleranceValue(Text::Status, 8), "GRAY");
    EXPECT_EQ(evaluation.getToleranceValue(Text::Limit, 8), " ");
    EXPECT_EQ(evaluation.getToleranceValue(Text::Status, 15), "GRAY");
    for (int id = 0; id <= 6; ++id)
        EXPECT_NE(evaluation.getToleranceValue(Text::Status, id), "RED") << "the QUENVARI_VLT report shows " << id;
    job.setValue(QStringLiteral("VLTReportTemplate"), QStringLiteral("House standard"));
    EXPECT_EQ(evaluation.getToleranceValue(Text::Status, 8), "RED");
    EXPECT_EQ(evaluation.getToleranceValue(Text::Limit, 8), "< 0.00");
    EXPECT_EQ(evaluation.getToleranceValue(Text::Status, 15), "RED");
    job.setValue(QStringLiteral("VLTReportTemplate"), QStringLiteral("QUENVARI_VLT"));

    // A statistic equal to its threshold is red, and fails the report.
    evaluation.toleranceSettings->averageTotalError = 2.31f;
    evaluation.evaluateResult(QStringLiteral("QUENVARI_VLT"));
    EXPECT_EQ(evaluation.getToleranceValue(Text::Status, 0), "RED");
    EXPECT_EQ(evaluation.verdict, 3);
}

TEST_F(QcReportStepTest, JobDataCodesAndTheirTexts)
{
    QcReportFolder folder(6);
    struct Case {
        const char* key;
        const char* value;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {nullptr, nullptr, 0, ""},
        {"ReferenceType", "0", 2, "Job does not have valid reference information"},
        {"ReferenceType", "4", 2, "Job does not have valid reference information"},
        {"ReferenceType", "x", 2, "Job does not have valid reference information"},
        {"VLTSettingsFile", "", 3, "No tolerance information"},
        {"VLTReferenceFile", "VLTReferences/Missing.txt", 5, "Reference file could not be loaded"},
        {"VLTSettingsFile", "Tolerances/Missing.xml", 8, "Tolerance file could not be loaded"},
    };
    for (const Case& c : cases) {
        Job job(*folder.job);
        if (c.key)
            job.setValue(QString::fromLatin1(c.key), QString::fromLatin1(c.value));
        QcEvaluation evaluation;
        evaluation.jobsManager = &folder.manager;
        int code = -1;
        evaluation.loadJobData(&job, QString::fromLatin1(QcReportFolder::MeasurementName), &code, nullptr);
        EXPECT_EQ(code, c.code) << (c.key ? c.key : "complete") << " " << (c.value ? c.value : "");
        EXPECT_EQ(QcEvaluation::loadCodeText(code), QString::fromUtf8(c.text));
    }

    // A set with a value that is no number in the file's C form judges nothing, for the job and for
    // a stored measurement alike (where a set that cannot be read otherwise leaves limits that fail
    // nothing); the message names the set and the key.
    {
        QFile set(folder.vlt + QStringLiteral("/Tolerances/Press.xml"));
        ASSERT_TRUE(set.open(QIODevice::ReadOnly));
        QByteArray text = set.readAll();
        set.close();
        text.replace("<averageTotalError>3.00</averageTotalError>", "<averageTotalError>abc</averageTotalError>");
        text.replace("<paperWhiteTotalError>3.00</paperWhiteTotalError>", "<paperWhiteTotalError>0,8</paperWhiteTotalError>");
        QFile junk(folder.vlt + QStringLiteral("/Tolerances/Junk.xml"));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write(text);
        junk.close();
        const QString why = QStringLiteral("Tolerance set \"Junk.xml\", averageTotalError: \"abc\" is not a number.");
        Job job(*folder.job);
        job.setValue(QStringLiteral("VLTSettingsFile"), QStringLiteral("Tolerances/Junk.xml"));
        QcEvaluation evaluation;
        evaluation.jobsManager = &folder.manager;
        int code = -1;
        EXPECT_FALSE(evaluation.loadJobData(&job, QString::fromLatin1(QcReportFolder::MeasurementName), &code, nullptr));
        EXPECT_EQ(code, 8);
        const QString told = QStringLiteral("Tolerance file could not be loaded: %1\n%2").arg(QDir::toNativeSeparators(junk.fileName()), why);
        EXPECT_EQ(evaluation.loadFailureText(code), told);
        QMap<QString, QString> header;
        job.getValue(QStringLiteral("ReferenceType"), header[QStringLiteral("ReferenceType")]);
        job.getValue(QStringLiteral("VLTReferenceFile"), header[QStringLiteral("VLTReferenceFile")]);
        header[QStringLiteral("VLTSettingsFile")] = QStringLiteral("Tolerances/Junk.xml");
        QcEvaluation stored;
        code = -1;
        EXPECT_FALSE(stored.loadMeasurementAndReference(QStringLiteral("References/Strip.ref"), header,
            QString::fromLatin1(QcReportFolder::MeasurementName), &code, &folder.manager));
        EXPECT_EQ(code, 8);
        EXPECT_EQ(stored.loadFailureText(code), told);
    }

    // The chart reference: missing, then with another number of patches.
    Job job(*folder.job);
    QcEvaluation evaluation;
    evaluation.jobsManager = &folder.manager;
    int code = -1;
    std::strcpy(job.target->Reference_File_Name, "References/Missing.ref");
    EXPECT_FALSE(evaluation.loadJobData(&job, QString(), &code, nullptr));
    EXPECT_EQ(code, 6);
    EXPECT_EQ(QcEvaluation::loadCodeText(code), QStringLiteral("Chart reference file could not be loaded"));
    ASSERT_TRUE(QFile::copy(folder.vlt + "/References/Strip.ref", folder.vlt + "/References/Six.ref"));
    QcReportFolder other(4); // the references now hold four patches, the first job's target six
    std::strcpy(job.target->Reference_File_Name, "References/Strip.ref");
    EXPECT_FALSE(evaluation.loadJobData(&job, QString(), &code, nullptr));
    EXPECT_EQ(code, 5) << "the job's reference is compared first";
    Job four(*other.job);
    std::strcpy(four.target->Reference_File_Name, "References/Six.ref");
    EXPECT_FALSE(evaluation.loadJobData(&four, QString(), &code, nullptr));
    EXPECT_EQ(code, 7);
    EXPECT_EQ(QcEvaluation::loadCodeText(code), QStringLiteral("Chart reference file with incorrect number of sets"));

    // A measurement that does not exist yet is usable; no job is not.
    EXPECT_FALSE(evaluation.loadJobData(other.job, QStringLiteral("Press-none"), &code, nullptr));
    EXPECT_EQ(code, 4);
    EXPECT_EQ(QcEvaluation::loadCodeText(code), QString());
    GStepRptQCReport step(true, nullptr);
    EXPECT_FALSE(step.checkJobData());
    EXPECT_EQ(boxes, QStringList{QStringLiteral("VLT wizard: Job is null")});
}

TEST_F(QcReportStepTest, CriterionTextsByReportType)
{
    QcReportFolder folder(6);
    auto step = headless(folder);
    step->createToleranceChecker(step->reportType());
    step->UpdateStatistics();
    step->statistics->avgRelativeDeltaE = -1.0;
    step->statistics->avgGreyDeltaE = std::nan("");

    EXPECT_EQ(step->getErrorValue(7), QStringLiteral("-1.00"));
    EXPECT_EQ(step->getToleranceValue(QcReportSource::ToleranceText::Status, 7), QStringLiteral("GRAY"));
    EXPECT_EQ(step->getToleranceValue(QcReportSource::ToleranceText::Limit, 7), QStringLiteral(" "));
    EXPECT_EQ(step->getToleranceValue(QcReportSource::ToleranceText::Status, 2), QStringLiteral("GRAY")) << "NaN";
    EXPECT_EQ(step->getToleranceValue(QcReportSource::ToleranceText::Limit, 0), QStringLiteral("< 3.00"));
    EXPECT_EQ(step->getToleranceValue(QcReportSource::ToleranceText::Status, 11), QString());
    EXPECT_EQ(step->getToleranceValue(QcReportSource::ToleranceText::Limit, 30), QStringLiteral(" 0.00"));
    step->parser.fillTagValues();
    ASSERT_TRUE(step->parser.succeeded());
    step->splitPatchTable();
    QVariant value;
    step->setValue(0, QStringLiteral("TAG_ERROR_AVERAGE_TOTAL_REL"), value, 0);
    EXPECT_EQ(value.toString(), QStringLiteral("-"));

    // One decimal for the FOGRA PSD types: minus one is shown as it is.
    folder.job->setValue(QStringLiteral("VLTReportType"), QStringLiteral("FOGRA_PSD"));
    EXPECT_EQ(step->getErrorValue(7), QStringLiteral("-1.0"));
    step->statistics->avgDeltaE = 1.256;
    EXPECT_EQ(step->getErrorValue(0), QStringLiteral("1.3"));
    folder.job->setValue(QStringLiteral("VLTReportTemplate"), QStringLiteral("QUENVARI_VLT"));
    EXPECT_EQ(step->getErrorValue(0), QStringLiteral("1.26")) << "the template name wins over the type";
}

TEST_F(QcReportStepTest, PatchColoursWithoutAChecker)
{
    QcReportFolder folder(6);
    auto step = headless(folder);
    step->UpdateStatistics();
    // Thresholds: maximum 6, primaries 5, paper 3, grey balance 2.
    struct Case {
        int patch;
        double deltaE;
        const char* status;
    };
    const Case cases[] = {
        {1, 4.9, "GREEN"}, {1, 5.1, "RED"},   // cyan solid
        {0, 2.9, "GREEN"}, {0, 3.1, "RED"},   // paper white
        {4, 1.9, "GREEN"}, {4, 2.1, "YELLOW"}, {4, 6.1, "RED"}, // grey balance
        {0, std::nan(""), "GRAY"},
    };
    for (const Case& c : cases) {
        step->statistics->evaluatedDeltaEByPatch[c.patch] = c.deltaE;
        EXPECT_EQ(step->getPatchValue(c.patch, 9), QString::fromLatin1(c.status)) << c.patch << " " << c.deltaE;
    }
}

TEST_F(QcReportStepTest, ThePageListsEveryPatchAlsoAfterReentering)
{
    QcReportFolder folder(43, 43);
    ReportWizard wizard(folder);
    GStepRptQCReport page(false, &wizard);
    QToolButton* print = page.preview->printButton();
    EXPECT_FALSE(print->isEnabled());
    for (int entry = 0; entry < 2; ++entry) {
        page.enterStep();
        ASSERT_TRUE(page.parser.succeeded()) << entry;
        EXPECT_EQ(page.patchTable.rows(), 22);
        EXPECT_TRUE(page.patchTable.right[0].size() == 21) << "the right half ends empty";
        EXPECT_TRUE(print->isEnabled());
        EXPECT_EQ(outsideCheck(folder, QStringLiteral("-"), {"--patches", "43"}), QString()) << entry;
    }
    // Without its CxF the report library fails: its own text in the wizard's box.
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("VLT wizard: "))) << boxes[0].toStdString();
    EXPECT_GT(boxes[0].size(), QStringLiteral("VLT wizard: ").size());
    EXPECT_TRUE(opened.paths.isEmpty());
}

TEST_F(QcReportStepTest, APdfThatCannotBeWrittenIsShownAndNotOpened)
{
    QcReportFolder folder(6);
    ReportWizard wizard(folder);
    GStepRptQCReport page(false, &wizard);
    // A folder where the PDF should go stops the write also for a user whom permissions do not stop.
    QDir().mkpath(folder.measurementFile(".pdf"));
    QFile::setPermissions(folder.measurementsFolder(), QFile::ReadOwner | QFile::ExeOwner);
    page.enterStep();
    page.PrintReport();
    QFile::setPermissions(folder.measurementsFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(page.pdfPath.isEmpty());
    QLabel* failure = page.findChild<QLabel*>(QStringLiteral("labelPdfFailure"));
    ASSERT_NE(failure, nullptr);
    EXPECT_FALSE(failure->isHidden());
    EXPECT_TRUE(failure->text().contains(folder.measurementFile(".pdf")));
    EXPECT_TRUE(opened.paths.isEmpty());
}

// Once the run has stored its measurement, a PDF that cannot be written leaves that measurement without
// its report: the box and the page's line name the measurement kept, the PDF and why, as a stored
// measurement without its profiling files is told; the XML is written all the same.
TEST_F(QcReportStepTest, APdfNotWrittenOfTheRunsStoredMeasurementNamesTheMeasurementKept)
{
    QcReportFolder folder(6);
    ReportWizard wizard(folder);
    wizard.setMeasurementStored(true);
    GStepRptQCReport page(false, &wizard);
    ASSERT_TRUE(QDir().mkpath(folder.measurementFile(".pdf") + QStringLiteral("/kept")));
    page.enterStep();
    const QString said = QStringLiteral("The measurement %1 is stored, but %2 was not written: ")
                             .arg(folder.measurementFile(".bin"), folder.measurementFile(".pdf"));
    ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes[0].contains(said)) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("refers to a directory"))) << boxes[0].toStdString();
    QLabel* failure = page.findChild<QLabel*>(QStringLiteral("labelPdfFailure"));
    ASSERT_NE(failure, nullptr);
    EXPECT_FALSE(failure->isHidden());
    EXPECT_TRUE(failure->text().startsWith(said)) << failure->text().toStdString();
    EXPECT_TRUE(QFileInfo(folder.measurementFile(".xml")).isFile());
    EXPECT_TRUE(QFileInfo(folder.measurementFile(".pdf") + QStringLiteral("/kept")).isDir());
}

// A stored measurement that is not one finite reading for each patch of the job's chart: the user is
// told which file and why, and nothing that looks judged is written.
TEST_F(QcReportStepTest, AMeasurementThatIsNotWholeGetsAMessageAndNoReport)
{
    struct Case {
        const char* title;
        int patches;
        double value; // the L* of patch 2
        const char* reason;
    };
    const Case cases[] = {
        {"half the chart", 3, 50.0, "it holds 3 patches, the job's chart has 6"},
        {"more than the chart", 9, 50.0, "it holds 9 patches, the job's chart has 6"},
        {"nan", 6, std::nan(""), "patch 2 holds a value that is not a number"},
        {"inf (1e400 as read)", 6, HUGE_VAL, "patch 2 holds a value that is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        QDir(Utils::GetVltFolder()).removeRecursively();
        QcReportFolder folder(6);
        const auto shape = [&c](ZudiruvTarget& t) { QcReportFolder::shapeTarget(t, 3, (c.patches + 2) / 3, c.patches, "References/Strip.ref"); };
        folder.saveMeasurement(shape, [&c](ZudiruvTarget& record) {
            for (int i = 0; i < c.patches; ++i)
                record.Row_Table[i / 3][i % 3].Lab_L = i == 1 ? c.value : 50.0;
        }, {});
        const auto step = reportStored(folder, folder.measurementFile(".bin"), c.reason);
        EXPECT_FALSE(step->ready);
        EXPECT_NE(step->verdict, 1) << "no verdict";
    }
}

// What the report is made from, spoilt: each failure names its file and no report is written.
TEST_F(QcReportStepTest, EveryFailureOfAStoredReportIsTold)
{
    struct Case {
        const char* title;
        std::function<QString(QcReportFolder&)> spoil; // returns the file the message names
        const char* reason;
    };
    // Row 2's last cell (LAB_B) replaced, or taken away.
    const auto spoilSecondRow = [](const QString& path, const QByteArray& cell) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        const qsizetype at = text.indexOf("\n2 \"P2\"");
        const qsizetype end = text.indexOf('\n', at + 1);
        const qsizetype last = text.lastIndexOf(' ', end);
        text.replace(cell.isEmpty() ? last : last + 1, end - last - (cell.isEmpty() ? 0 : 1), cell);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        return path;
    };
    const auto cut = [](const QString& path, qint64 size) {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        EXPECT_TRUE(file.resize(size));
        return path;
    };
    const Case cases[] = {
        {"a tolerance set that is no XML", [&](QcReportFolder& f) { return cut(f.vlt + "/Tolerances/Press.xml", 40); },
         "Tolerance file could not be loaded"},
        {"nan in the job's reference", [&](QcReportFolder& f) { return spoilSecondRow(f.vlt + "/VLTReferences/Ref.txt", "nan"); },
         "Reference file could not be loaded"},
        // A word where a number belongs is named with its row and field, in the job's reference and in
        // its chart reference alike.
        {"a word in the job's reference", [&](QcReportFolder& f) { return spoilSecondRow(f.vlt + "/VLTReferences/Ref.txt", "x"); },
         "Reference file could not be loaded: %1\nRef.txt, row 2: LAB_B \"x\" is no number."},
        {"a short row in the chart reference", [&](QcReportFolder& f) { return spoilSecondRow(f.vlt + "/References/Strip.ref", ""); },
         "Chart reference file could not be loaded: %1\nStrip.ref, row 2: LAB_B is missing."},
        {"the report template cut at 3000 bytes", [&](QcReportFolder&) {
             return cut(Utils::GetVltReportTemplateFolder(QStringLiteral("QUENVARI_VLT")) + "VLTReport.xml", 3000);
         }, "could not be read: it is not a whole report template"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        QDir(Utils::GetVltFolder()).removeRecursively();
        installShippedQcTemplates();
        QcReportFolder folder(6);
        const QString named = c.spoil(folder);
        // A reason may name the file on its first line (%1).
        QString reason = QString::fromUtf8(c.reason);
        if (reason.contains(QLatin1String("%1")))
            reason = reason.arg(QDir::toNativeSeparators(named));
        reportStored(folder, named, reason);
        QFile::remove(Utils::GetVltReportTemplateFolder(QStringLiteral("QUENVARI_VLT")) + "VLTReport.xml");
    }
}

TEST_F(QcReportStepTest, TheVerdictGivesThePassDigitOfStoredMeasurements)
{
    QcReportFolder folder(6);
    ReportWizard wizard(folder);
    installReportVerdictEvaluator();
    ASSERT_TRUE(QFile::copy(folder.measurementFile(".bin"), folder.measurementsFolder() + "/lastMeasurement.bin"));
    const QString within = GBaseWizard::makeMeasurementFileName(Utils::VltKind, QStringLiteral("Press"), &wizard);
    EXPECT_EQ(within.right(2).left(1), QStringLiteral("1")) << within.toStdString();

    ToleranceSettings strict(1000.0f);
    strict.reportTypes = {"QUENVARI_VLT"};
    strict.averageTotalError = 0.1f;
    ASSERT_TRUE(strict.save(folder.vlt + "/Tolerances/Press.xml"));
    const QString outside = GBaseWizard::makeMeasurementFileName(Utils::VltKind, QStringLiteral("Press"), &wizard);
    EXPECT_EQ(outside.right(2).left(1), QStringLiteral("0")) << outside.toStdString();
    EXPECT_EQ(outside.left(outside.size() - 2), within.left(within.size() - 2));
}

TEST_F(QcReportStepTest, ShippedTemplatesAreInstalledWithoutReplacingTheUsers)
{
    const QString folder = Utils::GetDataFolder() + QStringLiteral("/VLTReportTemplate/");
    for (const char* type : {"QUENVARI_VLT", "FOGRA_PSD_2022", "IDEAllianceCW_2013"}) {
        for (const char* file : {"VLTReport.xml", "ImageGlobalPassed.png", "ImagePatchYellow.png"})
            EXPECT_TRUE(QFileInfo::exists(folder + type + '/' + file)) << type << " " << file;
    }
    const QString edited = folder + QStringLiteral("QUENVARI_VLT/VLTReport.xml");
    const QString removed = folder + QStringLiteral("FOGRA_PSD/ImagePatchRed.png");
    {
        QFile file(edited);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("<Reports/>\n");
    }
    ASSERT_TRUE(QFile::remove(removed));
    installShippedQcTemplates();
    EXPECT_EQ(readFile(edited), QByteArray("<Reports/>\n"));
    EXPECT_TRUE(QFileInfo::exists(removed));
    EXPECT_TRUE(QFileInfo(removed).isWritable());
}

// A new user's output-control job needs no file from elsewhere: every shipped job template names
// a chart of the output-control charts, whose reference has a row per patch, and a shipped
// tolerance set of its own report type.
TEST_F(QcReportStepTest, EveryShippedJobTemplateNamesItsChartReferenceAndToleranceSet)
{
    installShippedQcTemplates();
    ShippedCharts::installMissing();
    ChartCollection charts(Utils::VltKind);
    charts.reload();
    const QString templates = Utils::GetVltFolder() + QStringLiteral("/VLTTemplates");
    const QStringList files = QDir(templates).entryList({QStringLiteral("*.xml")}, QDir::Files);
    ASSERT_GE(files.size(), 11);
    for (const QString& file : files) {
        if (file == QLatin1String("category.xml"))
            continue;
        SCOPED_TRACE(file.toStdString());
        ChartTemplate jobTemplate;
        ASSERT_TRUE(jobTemplate.ReadTemplate(templates + '/' + file));
        QString chartName, type, tolerance;
        ASSERT_TRUE(jobTemplate.getValue(QStringLiteral("Chart"), chartName));
        ASSERT_TRUE(jobTemplate.getValue(QStringLiteral("VLTReportType"), type));
        ASSERT_TRUE(jobTemplate.getValue(QStringLiteral("VLTTolerance"), tolerance));
        const Chart* chart = charts.chartByName(chartName);
        ASSERT_NE(chart, nullptr) << chartName.toStdString();
        ReferenceFile reference;
        const QString referencePath = Utils::GetReferencesFolder(Utils::VltKind) + '/' + QFileInfo(chart->referencefile).fileName();
        ASSERT_TRUE(reference.load(QFile::encodeName(referencePath).toStdString())) << referencePath.toStdString();
        EXPECT_EQ(int(reference.sets.size()), chart->patchesx * chart->patchesy);
        ToleranceSettings set;
        ASSERT_TRUE(set.load(Utils::GetVltFolder() + QStringLiteral("/Tolerances/") + tolerance + QStringLiteral(".xml")));
        EXPECT_TRUE(set.hasReportType(type.toStdString()));
    }
}

} // namespace
