// The output-control workflow from end to end under an X server, on the simulator's table: a new
// job of printer P1 from a VLT template on a 12 x 2 strip is named P1_Gloss on File Settings; the
// job measured once becomes its own reference (the QC page is skipped); measured again it is judged
// against that reference on the QC page, whose PDF and report XML are read back by pdftotext and
// xmllint. Screenshots of the pages and of the job dialog's tabs go to the folder given.
// Usage: VltWizardEndToEnd <screenshot folder>; HOME must be an empty folder.
#include "../LibraryHome.h"
#include "../wizard/TestWizard.h"
#include "../chart/WizardDriver.h"

#include "vlt/GStepFinalizeVLT.h"
#include "vlt/GStepJobListVLT.h"
#include "vlt/GStepToleranceSetsVLT.h"
#include "vlt/GVLTWizard.h"
#include "vlt/VltJobEditing.h"

#include "ui_VLTFinalize.h"
#include "ui_VLTStep_ToleranceSets.h"
#include "ui_GStepChartTemplates.h"

#include "chart/definition/GStepChartTemplates.h"
#include "chart/definition/ShippedCharts.h"
#include "chart/positioning/GStepManualPositioning.h"
#include "chart/measuring/GStepMeasureTarget.h"
#include "foundation/ColourTransforms.h"
#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "foundation/RecordText.h"
#include "foundation/Utils.h"
#include "jobs/ChartTemplate.h"
#include "jobs/GJobsMeasurementsManager.h"
#include "jobs/Job.h"
#include "reports/GStepRptQCReport.h"
#include "reports/ShippedQcTemplates.h"
#include "reports/ToleranceSettings.h"
#include "support/SimulatedTable.h"
#include "support/SimulatorFixture.h"
#include "wizard/GEditJobDialog.h"
#include "wizard/GNoxFoldersView.h"
#include "wizard/GPrinterButton.h"
#include "wizard/GStepMeasurementSettings.h"

#include <kandrel/link.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <utility>

using tessora::test::SimulatorProcess;

namespace {

QString shots;

using endtoend::waitUntil;
using endtoend::run;
using endtoend::write;
using endtoend::writeStripSpectra;

// The strip's patches: paper, the solids, their overprints, a grey and tints.
QByteArray stripReference()
{
    const int cmyk[24][4] = {{0, 0, 0, 0}, {100, 0, 0, 0}, {0, 100, 0, 0}, {0, 0, 100, 0}, {0, 0, 0, 100}, {100, 100, 0, 0},
        {100, 0, 100, 0}, {0, 100, 100, 0}, {50, 40, 40, 0}, {25, 19, 19, 0}, {75, 64, 64, 0}, {0, 0, 0, 50},
        {50, 0, 0, 0}, {0, 50, 0, 0}, {0, 0, 50, 0}, {0, 0, 0, 25}, {25, 0, 0, 0}, {0, 25, 0, 0}, {0, 0, 25, 0},
        {0, 0, 0, 75}, {75, 0, 0, 0}, {0, 75, 0, 0}, {0, 0, 75, 0}, {100, 100, 100, 0}};
    QByteArray text = "CGATS.17\nORIGINATOR\t\"fixture\"\nKEYWORD\t\"LGOROWLENGTH\"\nLGOROWLENGTH\t12\nNUMBER_OF_FIELDS\t6\n"
                      "BEGIN_DATA_FORMAT\nSAMPLE_ID\tSAMPLE_NAME\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\nEND_DATA_FORMAT\n"
                      "NUMBER_OF_SETS\t24\nBEGIN_DATA\n";
    for (int i = 0; i < 24; ++i)
        text += QByteArray::number(i + 1) + "\tS" + QByteArray::number(i + 1) + '\t' + QByteArray::number(cmyk[i][0]) + '\t'
            + QByteArray::number(cmyk[i][1]) + '\t' + QByteArray::number(cmyk[i][2]) + '\t' + QByteArray::number(cmyk[i][3]) + '\n';
    return text + "END_DATA\n";
}

class VltWizardEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        initDeviceLibraryOnce();
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            std::fprintf(stderr, "message: %s\n", qPrintable(m.text));
            messages << m.text;
            if (m.text.contains("Would you like to continue the aborted measurement?"))
                return QMessageBox::No;
            return (m.buttons & QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        });
        const QString vlt = Utils::GetVltFolder();
        ASSERT_TRUE(write(Utils::GetTargetsFolder(Utils::VltKind) + "/Strip 12x2.xml",
            "<?xml version=\"1.0\"?><settings><patchesx>12</patchesx><patchesy>2</patchesy>"
            "<numberofpatches>24</numberofpatches><numberofpages>1</numberofpages>"
            "<targetsize.x>120000</targetsize.x><targetsize.y>20000</targetsize.y>"
            "<pagesize.x>210000</pagesize.x><pagesize.y>297000</pagesize.y>"
            "<patchsizex>10000</patchsizex><patchsizey>10000</patchsizey><usecmyk>1</usecmyk>"
            "<referencefile>References/strip.txt</referencefile></settings>"));
        ASSERT_TRUE(write(vlt + "/References/strip.txt", stripReference()));
        ASSERT_TRUE(write(vlt + "/VLTTemplates/Strip.xml",
            "<StandardTemplate><Chart>Strip 12x2</Chart><Category>Test</Category></StandardTemplate>"));
        ASSERT_TRUE(write(vlt + "/VLTTemplates/category.xml", "<TemplateCategories><CategoryList>Test\n</CategoryList></TemplateCategories>"));
        QDir().mkpath(vlt + "/Tolerances");
        ToleranceSettings tolerances(1000.0f);
        tolerances.reportTypes = {"QUENVARI_VLT"};
        tolerances.averageTotalError = 3.0f;
        tolerances.maximumTotalError = 6.0f;
        ASSERT_TRUE(tolerances.save(vlt + "/Tolerances/Press.xml"));
        installShippedQcTemplates();
        // A job of printer P1, so that its button is there.
        QDir().mkpath(Utils::GetTemplateFolder(Utils::VltKind));
        Job seed(Utils::GetTemplateFolder(Utils::VltKind));
        seed.name = "P1_Seed";
        seed.kind = Utils::VltKind;
        seed.createDefaultTarget();
        seed.setValue("VLTPrinter", "P1");
        seed.setValue("VLTMedia", "Seed");
        ASSERT_TRUE(seed.save());
        loadTemplateLists(TemplateLists::instance());

        sim = std::make_unique<SimulatorProcess>("t50");
        ASSERT_TRUE(sim->Started());
        ASSERT_EQ(sim->Control("firmware 360"), "ok");
        ASSERT_TRUE(tessora::test::ConnectSimulatedTable(sim->tcpPort));
        // The strip at x 1000..3400, y 500..900: 20 table units to the millimetre.
        layStrip(false);

        openWizard(false);
    }

    // The main window with the output-control wizard shown, in advanced mode.
    void openWizard(bool commandLine)
    {
        window.reset();
        window = std::make_unique<endtoend::TableWindow>(1366, 740);
        window->commandLine = commandLine;
        wizard = new GVLTWizard(window.get());
        drive.show(window.get(), wizard);
        drive.shots = shots;
    }

    // A new job of printer P1 on the strip's template, named by the media "Gloss" on File Settings:
    // its first measurement becomes its reference, or with `chartReference` the chart's reference
    // data are its reference from the start.
    void makeNewJob(bool chartReference = false)
    {
        ASSERT_EQ(currentTitle(), "Jobs List");
        GStepJobListVLT* list = jobList();
        ASSERT_NE(list, nullptr);
        list->printerButtons.value("P1")->setChecked(true);
        ASSERT_TRUE(nextTo("VLT Templates"));
        ASSERT_NO_FATAL_FAILURE(drive.chooseTemplate("Strip"));
        ASSERT_TRUE(nextTo("Chart Definition"));
        ASSERT_TRUE(nextTo("VLT Reference"));
        wizard->job->setValue("ReferenceType", "2");
        wizard->job->setValue("VLTReportTemplate", "QUENVARI_VLT");
        current<GStepToleranceSetsVLT>()->enterStep();
        if (chartReference) {
            QRadioButton* chart = current<GStepToleranceSetsVLT>()->form()->radioButtonUseChartRef;
            ASSERT_TRUE(chart->isEnabled());
            chart->click();
        }
        shoot("vlt-reference.png");
        ASSERT_TRUE(nextTo("Measurement Settings"));
        ASSERT_TRUE(nextTo("File Settings"));
        auto* files = current<GStepFinalizeVLT>();
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(files->form()->groupBox->title(), "Job name");
        EXPECT_EQ(files->form()->lineEditJobName->text(), "Medianame");
        files->form()->lineEditJobName->setText("Gloss");
        shoot("file-settings-new-job.png");
        ASSERT_TRUE(nextTo("Jobs List"));
    }

    void layStrip(bool paperChanged)
    {
        // Even greys of slight tilt; a changed paper (the first patch) at 60 % instead of 90 % is far
        // outside any paper tolerance.
        const QString spectra = writeStripSpectra(paperChanged ? "changed.txt" : "strip.txt", [paperChanged](int i, int nm) {
            const double level = i == 0 && paperChanged ? 0.6 : 0.9 - 0.035 * i;
            return level + 0.0002 * (nm - 580) * (i % 3 - 1);
        });
        ASSERT_FALSE(spectra.isEmpty());
        ASSERT_EQ(sim->Control("chart 3400 500 1000 500 1000 900 12 2 1 " + spectra.toStdString()), "ok");
    }

    void TearDown() override
    {
        PromptService::setAnswerer({});
        window.reset();
        Zudiruv_CloseTcpConnection();
    }

    QString currentTitle() const { return drive.currentTitle(); }
    template <typename Step> Step* current() const { return drive.current<Step>(); }
    GStepJobListVLT* jobList() const
    {
        auto* view = dynamic_cast<GNoxFoldersView*>(wizard->stepAt(0));
        return view ? qobject_cast<GStepJobListVLT*>(view->localJobList()) : nullptr;
    }

    bool nextTo(const QString& title, int ms = 60000) { return drive.nextTo(title, ms); }
    void shoot(const QString& name) const { drive.shoot(name); }

    // From the job list through positioning to a finished measurement of the strip, or of the
    // shipped chart where `chart` says so.
    void measureJob(const QString& name, bool chart = false)
    {
        Job* job = wizard->jobsManager().job(name);
        ASSERT_NE(job, nullptr);
        jobList()->JobListItemChanged(job);
        ASSERT_TRUE(nextTo("VLT Reference"));
        ASSERT_TRUE(nextTo("Measurement Settings"));
        if (chart) {
            ASSERT_NO_FATAL_FAILURE(drive.measureStrip(*sim, 1000, 500, 3000, 2500));
        } else {
            ASSERT_NO_FATAL_FAILURE(drive.measureStrip(*sim));
        }
    }

    // From File Settings of a measurement to its QC report, drawn and photographed as `shot`;
    // `name` is the measurement's name as File Settings gave it.
    void toQcReport(const QString& shot, GStepRptQCReport*& report, QString& name)
    {
        // The name the save took: a name an earlier measurement of the minute has is numbered.
        GStepFinalizeVLT* files = current<GStepFinalizeVLT>();
        ASSERT_NE(files, nullptr);
        ASSERT_TRUE(nextTo("QC Report", 120000));
        name = files->baseName;
        report = current<GStepRptQCReport>();
        ASSERT_NE(report, nullptr);
        waitUntil([&] { return report->reportDone == 1; }, 60000);
        shoot(shot);
    }

    // The shipped chart "Tessora CMYK 100" laid on the table with the spectra of the file given.
    void layShippedChart(const QString& spectra)
    {
        ASSERT_FALSE(spectra.isEmpty());
        ASSERT_EQ(sim->Control("chart 3000 500 1000 500 1000 2500 10 10 1 " + spectra.toStdString()), "ok");
    }

    // A job "P1_<media>" from the shipped template "QUENVARI_VLT" alone (the chart Tessora CMYK 100,
    // the report type and its tolerance set); `atReference` acts on the reference page. Screenshots
    // are named <shot>-*.png.
    void makeJobFromShippedTemplate(const QString& media, const QString& shot, const std::function<void()>& atReference = {})
    {
        ASSERT_EQ(currentTitle(), "Jobs List");
        jobList()->printerButtons.value("P1")->setChecked(true);
        ASSERT_TRUE(nextTo("VLT Templates"));
        ASSERT_NO_FATAL_FAILURE(drive.chooseTemplate("QUENVARI_VLT"));
        shoot(shot + "-templates.png");
        ASSERT_TRUE(nextTo("Chart Definition"));
        shoot(shot + "-chart.png");
        ASSERT_TRUE(nextTo("VLT Reference"));
        if (atReference) {
            ASSERT_NO_FATAL_FAILURE(atReference());
        }
        shoot(shot + "-reference.png");
        ASSERT_TRUE(nextTo("Measurement Settings"));
        ASSERT_TRUE(nextTo("File Settings"));
        current<GStepFinalizeVLT>()->form()->lineEditJobName->setText(media);
        ASSERT_TRUE(nextTo("Jobs List"));
        ASSERT_NE(wizard->jobsManager().job("P1_" + media), nullptr) << messages.join(" | ").toStdString();
    }

    // The shipped chart laid by `layChart` as printed and 15 % darker, each print measured for the
    // job and judged on its QC report: passed as printed, not passed darker. `alsoCheck` reads each
    // report further, given the measurement's path without its ending.
    void judgePrints(const QString& job, const std::function<void(double darker)>& layChart, const QString& shot,
                     const std::function<void(const GStepRptQCReport&, const QString&)>& alsoCheck = {})
    {
        const QString measurements = wizard->jobsManager().measurementsFolder(false);
        for (const auto& [darker, verdict] : {std::pair{0.0, "Passed"}, std::pair{0.15, "Not Passed"}}) {
            ASSERT_NO_FATAL_FAILURE(layChart(darker));
            ASSERT_NO_FATAL_FAILURE(measureJob(job, true));
            GStepRptQCReport* report = nullptr;
            QString name;
            ASSERT_NO_FATAL_FAILURE(toQcReport(shot + (darker > 0 ? "-darker.png" : "-passed.png"), report, name));
            ASSERT_FALSE(report->pdfPath.isEmpty()) << messages.join(" | ").toStdString();
            const QString xml = measurements + "/" + name + ".xml";
            EXPECT_EQ(verdictOf(xml), verdict) << run("cat", {xml}).toStdString();
            if (alsoCheck) {
                ASSERT_NO_FATAL_FAILURE(alsoCheck(*report, measurements + "/" + name));
            }
            ASSERT_TRUE(nextTo("Jobs List"));
        }
    }

    static QString verdictOf(const QString& reportXml) { return run("xmllint", {"--xpath", "string(//GlobalPassed)", reportXml}).trimmed(); }

    std::unique_ptr<SimulatorProcess> sim;
    std::unique_ptr<endtoend::TableWindow> window;
    GVLTWizard* wizard = nullptr; // owned by the window's page stack
    endtoend::WizardDriver drive;
    QStringList& messages = drive.messages;
};

TEST_F(VltWizardEndToEnd, ANewJobIsMeasuredBecomesItsReferenceAndIsJudgedAgainstIt)
{
    // The new job: printer P1, the strip's template, the tolerance set, the media "Gloss".
    ASSERT_NO_FATAL_FAILURE(makeNewJob());
    const QString jobs = Utils::GetTemplateFolder(Utils::VltKind);
    const QString jobFile = jobs + "/P1_Gloss.xml";
    ASSERT_TRUE(QFileInfo::exists(jobFile)) << QDir(jobs).entryList().join(' ').toStdString();
    EXPECT_EQ(run("xmllint", {"--noout", jobFile}), QString());
    EXPECT_TRUE(messages.contains("Job successfully saved."));

    // Measured once: the measurement becomes the reference and there is nothing to judge.
    ASSERT_NO_FATAL_FAILURE(measureJob("P1_Gloss"));
    auto* files = current<GStepFinalizeVLT>();
    EXPECT_EQ(files->form()->groupBox->title(), "Measurement name");
    const QString first = files->form()->lineEditJobName->text();
    EXPECT_TRUE(QRegularExpression("^P1_Gloss-\\d{14}\\d{2}$").match(first).hasMatch()) << first.toStdString();
    EXPECT_FALSE(wizard->isStepVisible(wizard->findStep(StepKind::QcReport)));
    shoot("file-settings-reference.png");
    ASSERT_TRUE(nextTo("Jobs List"));
    const QString measurements = wizard->jobsManager().measurementsFolder(false);
    for (const char* suffix : {".bin", ".lab.txt", ".cxf"})
        EXPECT_TRUE(QFileInfo::exists(measurements + "/" + first + suffix)) << suffix << " among " << QDir(measurements).entryList().join(' ').toStdString();
    const QString references = wizard->jobsManager().vltReferencesFolder(false);
    const QString referenceCopy = references + "/" + first + "-1.lab.txt";
    EXPECT_TRUE(QFileInfo::exists(referenceCopy)) << QDir(references).entryList().join(' ').toStdString();
    // Little CMS reads the reference and the measurement's text export alike: 24 sets with Lab.
    for (const QString& file : {referenceCopy, measurements + "/" + first + ".lab.txt"}) {
        const QString dump = run(IT8DUMP_PATH, {file});
        EXPECT_TRUE(dump.contains("\nsets 24\n") && dump.contains("\nfield LAB_L\n") && !dump.contains("\nexit "))
            << file.toStdString() << "\n" << dump.toStdString();
    }
    Job reread(jobs);
    ASSERT_TRUE(reread.load(jobFile));
    QString named;
    reread.getValue("VLTReferenceFile", named);
    EXPECT_EQ(named, "VLTReferences/" + first + "-1.lab.txt");

    // Measured again: judged against the reference on the QC page.
    ASSERT_NO_FATAL_FAILURE(measureJob("P1_Gloss"));
    GStepRptQCReport* report = nullptr;
    QString second;
    ASSERT_NO_FATAL_FAILURE(toQcReport("qc-report.png", report, second));
    EXPECT_EQ(report->okText, "OK");
    ASSERT_FALSE(report->pdfPath.isEmpty()) << "ready " << report->ready << " done " << report->reportDone << " parsed "
                                            << report->parser.succeeded() << " measurement " << report->measurementPath.toStdString()
                                            << " last " << report->lastMeasurement.toStdString() << " messages "
                                            << messages.join(" | ").toStdString();
    const QString text = run("pdftotext", {"-layout", report->pdfPath, "-"});
    QString tolerance;
    wizard->job->getValue("VLTSettingsFile", tolerance);
    for (const QString& expected : {QString("P1"), QString("Gloss"), QString("Media Absolute"), QFileInfo(tolerance).fileName(),
             QString("S1"), QString("S24")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " not in\n" << text.toStdString();
    const QString stamp = second.mid(second.size() - 16, 14);
    // One stamp: the name's date and time are the report's and the report XML's.
    const QString date = stamp.left(4) + "-" + stamp.mid(4, 2) + "-" + stamp.mid(6, 2);
    const QString time = stamp.mid(8, 2) + "." + stamp.mid(10, 2);
    EXPECT_TRUE(text.contains(date + "/" + time)) << stamp.toStdString() << "\n" << text.toStdString();
    const QString xml = measurements + "/" + second + ".xml";
    EXPECT_EQ(run("xmllint", {"--noout", "--schema", TESSORA_SOURCE_DIR "/tests/reportlib/vlt-report.xsd", xml}).trimmed(), xml + " validates");
    const QString reportXml = run("cat", {xml});
    EXPECT_TRUE(reportXml.contains("<DateTime>" + date + "T" + stamp.mid(8, 2) + ":" + stamp.mid(10, 2))) << reportXml.toStdString();
    EXPECT_TRUE(verdictOf(xml).startsWith("Passed")) << reportXml.toStdString();

    // The strip with its paper changed fails against the same reference.
    ASSERT_NO_FATAL_FAILURE(layStrip(true));
    ASSERT_TRUE(nextTo("Jobs List"));
    ASSERT_NO_FATAL_FAILURE(measureJob("P1_Gloss"));
    QString third;
    ASSERT_NO_FATAL_FAILURE(toQcReport("qc-report-changed-paper.png", report, third));
    const QString changedXml = measurements + "/" + third + ".xml";
    EXPECT_EQ(verdictOf(changedXml), "Not Passed") << run("cat", {changedXml}).toStdString();
    EXPECT_EQ(run("xmllint", {"--xpath", "string(//Media/@WithinTolerance)", changedXml}).trimmed(), "Not Passed");
    EXPECT_EQ(run("xmllint", {"--xpath", "string(//Primaries/@WithinTolerance)", changedXml}).trimmed(), "Passed");

    // The job dialog's tabs of the job.
    registerVltJobEditing();
    Job edited(*wizard->jobsManager().job("P1_Gloss"));
    GEditJobDialog dialog(&edited);
    dialog.hostingWizard()->ownJobsManager = &wizard->jobsManager();
    dialog.addStepTabs();
    dialog.resize(1000, 700);
    dialog.show();
    for (int i = 0; i < dialog.ui.tabSteps->count(); ++i) {
        dialog.ui.tabSteps->setCurrentIndex(i);
        waitUntil([] { return false; }, 300);
        dialog.grab().save(shots + QString("/edit-dialog-tab%1.png").arg(i + 1));
    }
    dialog.reject();
}

// The first QC report of a job judged against its chart's reference, the job saved on File Settings
// (any question about changed settings answered Yes): while the report is shown the job list is
// read anew (the folder watcher does so when the jobs folder changed), and Next returns to the job
// list without touching the job that was deleted, where the job can be chosen and judged again.
TEST_F(VltWizardEndToEnd, NextOnTheFirstQcReportReturnsToTheJobList)
{
    ASSERT_NO_FATAL_FAILURE(makeNewJob(true));
    ASSERT_NO_FATAL_FAILURE(measureJob("P1_Gloss"));
    GStepRptQCReport* report = nullptr;
    QString name;
    ASSERT_NO_FATAL_FAILURE(toQcReport("qc-report-first.png", report, name));
    EXPECT_FALSE(report->pdfPath.isEmpty()) << messages.join(" | ").toStdString();
    // The jobs folder changed meanwhile: the program's folder watcher reads the job list anew, as it
    // does, which replaces the job chosen at the start.
    GJobsMeasurementsManager& manager = wizard->jobsManager();
    const Job* chosen = manager.job("P1_Gloss");
    ASSERT_EQ(static_cast<Job*>(wizard->selectedJob), chosen);
    manager.clear();
    manager.loadFolder(QDir(Utils::GetTemplateFolder(Utils::VltKind)));
    ASSERT_NE(manager.job("P1_Gloss"), nullptr);
    EXPECT_NE(static_cast<Job*>(wizard->selectedJob), chosen) << "the wizard holds a deleted job";
    ASSERT_TRUE(nextTo("Jobs List"));
    ASSERT_NO_FATAL_FAILURE(measureJob("P1_Gloss"));
    ASSERT_NO_FATAL_FAILURE(toQcReport("qc-report-again.png", report, name));
    ASSERT_TRUE(nextTo("Jobs List"));
}

// The spectra of the shipped chart "Tessora CMYK 100" for the simulator, 10 x 10 patches row by row,
// written as <HOME>/<name>: even greys, darker by `darker` (0.15 is 15 % less light).
QString writeChartSpectra(const QString& name, double darker)
{
    return writeStripSpectra(name, [darker](int i, int nm) {
        return (0.9 - 0.008 * i + 0.0002 * (nm - 580) * (i % 3 - 1)) * (1.0 - darker);
    }, 100);
}

// A new user's job from a shipped template alone: the template "QUENVARI_VLT" brings the chart
// Tessora CMYK 100, the report type and its tolerance set; the first measurement becomes the
// reference, the same print measured again passes, and the chart printed 15 % darker fails.
TEST_F(VltWizardEndToEnd, AShippedTemplateMakesAJobThatIsJudged)
{
    ShippedCharts::installMissing();
    openWizard(false);
    const auto layChart = [&](double darker) {
        ASSERT_NO_FATAL_FAILURE(layShippedChart(writeChartSpectra(darker > 0 ? "darker.txt" : "chart.txt", darker)));
    };
    ASSERT_NO_FATAL_FAILURE(layChart(0.0));
    ASSERT_NO_FATAL_FAILURE(makeJobFromShippedTemplate("Coated", "shipped-template"));
    Job* job = wizard->jobsManager().job("P1_Coated");
    QString value;
    job->getValue("VLTSettingsFile", value);
    EXPECT_EQ(value, "Tolerances/QUENVARI_VLT.xml");
    EXPECT_EQ(Utils::ReadRecordText(job->target->Reference_File_Name), "References/Tessora CMYK 100.txt");
    EXPECT_EQ(job->target->Number_of_Patches, 100);

    // The first measurement is the reference; the same print again passes.
    ASSERT_NO_FATAL_FAILURE(measureJob("P1_Coated", true));
    ASSERT_TRUE(nextTo("Jobs List"));
    ASSERT_NO_FATAL_FAILURE(judgePrints("P1_Coated", layChart, "shipped-template"));
}

// The figure of a criterion as the PDF's text shows it: the first number after its label.
double pdfFigure(const QString& text, const QString& label)
{
    const QRegularExpression figure(QRegularExpression::escape(label) + "\\s+(\\d+\\.\\d\\d)");
    const auto match = figure.match(text);
    return match.hasMatch() ? match.captured(1).toDouble() : -1.0;
}

// A new user's job judged against the shipped chart's own reference data: the chart printed as the
// project's print model prints it passes, printed 15 % darker it fails, and the PDF's average and
// maximum are Delta E 2000 recomputed from the reference and the measurement's Lab file.
TEST_F(VltWizardEndToEnd, TheShippedChartsReferenceJudgesThePrint)
{
    ShippedCharts::installMissing();
    openWizard(false);
    const auto layChart = [&](double darker) {
        const QString spectra = QDir::homePath() + (darker > 0 ? "/printed-darker.txt" : "/printed.txt");
        ASSERT_EQ(run("/usr/bin/python3", {TESSORA_SOURCE_DIR "/resources/charts/make_shipped_charts.py", "--spectra",
                      "Tessora CMYK 100", spectra, QString::number(darker)}), QString());
        ASSERT_NO_FATAL_FAILURE(layShippedChart(spectra));
    };
    ASSERT_NO_FATAL_FAILURE(layChart(0.0));
    ASSERT_NO_FATAL_FAILURE(makeJobFromShippedTemplate("Chart", "chart-reference", [&] {
        QRadioButton* chartReference = current<GStepToleranceSetsVLT>()->form()->radioButtonUseChartRef;
        ASSERT_TRUE(chartReference->isEnabled()) << "the shipped chart's reference carries Lab";
        chartReference->click();
    }));
    QString referenceName;
    wizard->jobsManager().job("P1_Chart")->getValue("VLTReferenceFile", referenceName);
    const QString reference = wizard->jobsManager().vltReferencesFolder(false) + "/" + QFileInfo(referenceName).fileName();
    ASSERT_TRUE(QFileInfo::exists(reference)) << referenceName.toStdString();

    ASSERT_NO_FATAL_FAILURE(judgePrints("P1_Chart", layChart, "chart-reference", [&](const GStepRptQCReport& report, const QString& measurement) {
        const QString text = run("pdftotext", {"-layout", report.pdfPath, "-"});
        const QString recomputed = run("/usr/bin/python3", {TESSORA_SOURCE_DIR "/tests/checkers/qc_delta_e.py", IT8DUMP_PATH, reference,
                                                            measurement + ".lab.txt"});
        const QRegularExpression figures("average (\\d+\\.\\d\\d) maximum (\\d+\\.\\d\\d) patches 100");
        const auto match = figures.match(recomputed);
        ASSERT_TRUE(match.hasMatch()) << recomputed.toStdString();
        EXPECT_NEAR(pdfFigure(text, QString::fromUtf8("Average \u0394E, all patches")), match.captured(1).toDouble(), 0.011) << text.toStdString();
        EXPECT_NEAR(pdfFigure(text, QString::fromUtf8("Maximum \u0394E, all patches")), match.captured(2).toDouble(), 0.011);
    }));
}

// The job named on the command line: the measurement takes the next free name, the job file is
// left as it was, the log says what was stored, and returning to the start ends the program.
TEST_F(VltWizardEndToEnd, ACommandLineRunNumbersItsMeasurementAndLeavesTheJobAlone)
{
    ASSERT_NO_FATAL_FAILURE(makeNewJob());
    const QString jobFile = Utils::GetTemplateFolder(Utils::VltKind) + "/P1_Gloss.xml";
    ASSERT_TRUE(QFileInfo::exists(jobFile));
    const QString before = run("md5sum", {jobFile});
    ASSERT_TRUE(activateMeasurementLog("command-line.log"));
    openWizard(true);
    QFile given(jobFile);
    ASSERT_TRUE(given.open(QIODevice::ReadOnly));
    ASSERT_TRUE(wizard->takeCommandLineJob({jobFile, given.readAll(), {}, {}, {}, {}}));
    ASSERT_NO_FATAL_FAILURE(measureJob("P1_Gloss"));
    auto* files = current<GStepFinalizeVLT>();
    const QString typed = files->form()->lineEditJobName->text();
    const QString measurements = wizard->jobsManager().measurementsFolder(false);
    ASSERT_TRUE(QRegularExpression("^" + QRegularExpression::escape(measurements) + "/P1_Gloss-\\d{16}$").match(typed).hasMatch())
        << typed.toStdString();
    shoot("file-settings-command-line.png");
    // A measurement of that name is there already: this one takes the next number.
    const QString base = QFileInfo(typed).fileName();
    ASSERT_TRUE(write(measurements + "/" + base + ".bin", "earlier"));
    window->next->click();
    ASSERT_TRUE(waitUntil([&] { return currentTitle() != "File Settings" && !wizard->stepBusy; }, 60000)) << messages.join(" | ").toStdString();
    const QString numbered = measurements + "/" + base + "-1";
    EXPECT_TRUE(QFileInfo::exists(numbered + ".bin")) << QDir(measurements).entryList().join(' ').toStdString();
    EXPECT_TRUE(QFileInfo::exists(numbered + ".cxf"));
    QFile log(measurementLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(written.contains(QRegularExpression("Measurement=OK\\r?\\nOutput_File_Name=" + QRegularExpression::escape(numbered) + "\\r?\\n")))
        << written.toStdString();
    deactivateMeasurementLog();
    EXPECT_EQ(run("md5sum", {jobFile}), before);
    // Whatever the QC page shows, the run ends when the wizard is back at its start.
    for (int i = 0; i < 3 && window->exitCodes.empty(); ++i) {
        window->next->click();
        waitUntil([&] { return !window->exitCodes.empty(); }, 20000);
    }
    ASSERT_EQ(window->exitCodes.size(), 1u) << currentTitle().toStdString();
    EXPECT_EQ(window->exitCodes.front(), 0);
}

} // namespace

int main(int argc, char** argv)
{
    return endtoend::runTests(argc, argv, shots);
}
