// The chart workflow from end to end under an X server: the chart wizard in advanced mode creates a
// job from a template on a fixture chart of 10 x 5 patches on two pages, the job is chosen in the
// job list, inserted, positioned on the simulator's chart (a T50 over TCP), both pages are measured
// (page 2 laid on the table when asked), saved on File Settings and shown on Finalize. The saved
// files are then read back by independent tools (check_chart_measurement.py).
// A second road is a first user's: easy mode on a 1366 x 768 screen, a shipped template of two pages,
// the simulator as scripts/run starts it (an operator at the table presses its key).
// Usage: ChartWizardEndToEnd <screenshot folder> [<Documents folder name> <job name>]; HOME must be
// an empty folder. With the two names the desktop's Documents folder is $HOME/<name> (as localised
// desktops have it) and the job gets the name given: paths and names then travel as UTF-8.
#include "../LibraryHome.h"
#include "../wizard/TestWizard.h"
#include "WizardEndToEnd.h"

#include "chart/wizards/GChartWizard.h"
#include "chart/files/GStepFileSettings.h"
#include "chart/files/GStepFinalize.h"
#include "chart/positioning/GStepInsertTarget.h"
#include "chart/positioning/GStepManualPositioning.h"
#include "chart/measuring/GStepMeasureTarget.h"
#include "foundation/ColourTransforms.h"
#include "foundation/PromptService.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "jobs/GJobsManager.h"
#include "jobs/ChartTemplate.h"
#include "jobs/GJobsMeasurementsManager.h"
#include "jobs/Job.h"
#include "support/SimulatedTable.h"
#include "support/SimulatorFixture.h"
#include "wizard/GStepJobList.h"
#include "wizard/GStepMeasurementSettings.h"
#include "wizard/WizardSteps.h"

#include "ui_GStepChartTemplates.h"
#include "ui_GStepFileSettings.h"
#include "ui_GStepFinalize.h"

#include "chart/definition/GStepChartTemplates.h"
#include "chart/definition/ShippedCharts.h"

#include <kandrel/link.h>
#include <kandrel/records.h>
#include <kandrel/session.h>
#include <kandrel/settings.h>
#include <kandrel/table.h>

#include <QApplication>
#include <QFileDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using tessora::test::SimulatorProcess;

namespace {

QString shots;
QString jobName = QStringLiteral("Press run");

using endtoend::waitUntil;
using endtoend::write;

// Unique CMYK values for the 100 patches (the finalize light compares patches of equal values), in
// the references' tab-separated form with sample names.
QByteArray cmykReference()
{
    QByteArray text = "CGATS.17\nORIGINATOR\t\"fixture\"\nKEYWORD\t\"LGOROWLENGTH\"\nLGOROWLENGTH\t10\nNUMBER_OF_FIELDS\t6\n"
                      "BEGIN_DATA_FORMAT\nSAMPLE_ID\tSAMPLE_NAME\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\nEND_DATA_FORMAT\n"
                      "NUMBER_OF_SETS\t100\nBEGIN_DATA\n";
    for (int i = 0; i < 100; ++i)
        text += QByteArray::number(i + 1) + "\tP" + QByteArray::number(i + 1) + '\t' + QByteArray::number(i % 10 * 10) + '\t'
            + QByteArray::number(i / 10 * 10) + "\t20\t" + QByteArray::number(i % 3 * 5) + '\n';
    return text + "END_DATA\n";
}

class EndToEndWindow : public TestMainWindow {
public:
    bool debugMode() const override { return debug; }
    bool debug = false;
};

class ChartWizardEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        initDeviceLibraryOnce();
        answerPrompts();
        // The fixture chart, its reference and a template on it.
        ASSERT_TRUE(write(Utils::GetTargetsFolder(Utils::ChartKind) + "/Fixture 10x5.xml",
            "<?xml version=\"1.0\"?><settings><patchesx>10</patchesx><patchesy>5</patchesy>"
            "<numberofpatches>100</numberofpatches><numberofpages>2</numberofpages>"
            "<targetsize.x>100000</targetsize.x><targetsize.y>50000</targetsize.y>"
            "<pagesize.x>210000</pagesize.x><pagesize.y>297000</pagesize.y>"
            "<patchsizex>10000</patchsizex><patchsizey>10000</patchsizey><usecmyk>1</usecmyk>"
            "<referencefile>References/fixture.txt</referencefile></settings>"));
        ASSERT_TRUE(write(Utils::GetChartFolder() + "/References/fixture.txt", cmykReference()));
        ASSERT_TRUE(write(Utils::GetDataFolder() + "/StandardTemplates/Fixture.xml",
            "<StandardTemplate><Chart>Fixture 10x5</Chart><Category>Test</Category></StandardTemplate>"));
        ASSERT_TRUE(write(Utils::GetDataFolder() + "/StandardTemplates/category.xml",
            "<TemplateCategories><CategoryList>Test\n</CategoryList></TemplateCategories>"));

        sim = std::make_unique<SimulatorProcess>("t50");
        ASSERT_TRUE(sim->Started());
        // Firmware that waits for the operator's key when a sheet is inserted (older units search
        // the sheet's edge on a table the simulator does not model).
        ASSERT_EQ(sim->Control("firmware 360"), "ok");
        ASSERT_TRUE(tessora::test::ConnectSimulatedTable(sim->tcpPort));
        layPage(1);
        openWindow("ZUDIRUV T50 RT", "Zudiruv T50", QSize(1366, 740), false);
    }

    void answerPrompts()
    {
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            std::fprintf(stderr, "message: %s\n", qPrintable(m.text));
            messages << m.text;
            // Page 2 continues from page 1's backup without the crash question: a No there would
            // drop page 1.
            if (m.text.contains("Would you like to continue the aborted measurement?"))
                return QMessageBox::No;
            return QMessageBox::Ok;
        });
    }

    void openWindow(const QString& model, const QString& type, QSize size, bool easy)
    {
        window = std::make_unique<EndToEndWindow>();
        window->instrument.connectionExists = window->instrument.connected = true;
        window->instrument.modelName = model;
        window->instrument.typeName = type;
        window->instrument.offers = {true, false, true, true, true}; // reflection, all apertures
        window->setEasy(easy);
        window->resize(size);
        window->move(0, 0);
        chart = new GChartWizard(window.get());
        window->stack->addWidget(chart);
        window->stack->setCurrentWidget(chart);
        chart->buildStepList();
        chart->setActive(true);
        window->show();
        chart->enterPage();
    }

    void TearDown() override
    {
        PromptService::setAnswerer({});
        PromptService::setDialogAnswerer({});
        window.reset();
        Zudiruv_CloseTcpConnection();
    }

    // The sheet of this page on the table: its first column at x 1000, 20 table units to the millimetre.
    void layPage(int page)
    {
        ASSERT_EQ(sim->Control("chart 3000 500 1000 500 1000 1500 10 5 " + std::to_string(page)), "ok");
    }

    QString currentTitle() const { return chart->stepAt(chart->currentIndex)->title; }

    // Next, then wait until the wizard shows the page with the title (bounded).
    bool nextTo(const QString& title, int ms = 60000)
    {
        window->next->click();
        const bool there = waitUntil([&] { return currentTitle() == title && !chart->stepBusy; }, ms);
        if (!there) {
            std::fprintf(stderr, "on \"%s\", not \"%s\"; messages: %s\n", qPrintable(currentTitle()), qPrintable(title),
                qPrintable(messages.join(" | ")));
            shoot("stuck-" + title + ".png");
            std::fprintf(stderr, "busy %d index %d\n", chart->stepBusy, chart->currentIndex);
            const auto sent = sim->Commands();
            for (std::size_t i = sent.size() > 15 ? sent.size() - 15 : 0; i < sent.size(); ++i)
                std::fprintf(stderr, "  sent %s\n", sent[i].c_str());
        }
        waitUntil([&] { return false; }, 600); // the slide ends
        return there;
    }

    void shoot(const QString& name)
    {
        waitUntil([] { return false; }, 300);
        window->grab().save(shots + "/" + name);
    }

    // The corners typed in as the user does, on the manual-positioning page (record slot order).
    void positionOnCorners(const int (&cornerX)[4], const int (&cornerY)[4])
    {
        auto* positioning = current<GStepManualPositioning>();
        ASSERT_NE(positioning, nullptr);
        endtoend::typeCorners(positioning, cornerX, cornerY);
    }

    template <typename Step> Step* current() const { return dynamic_cast<Step*>(chart->stepAt(chart->currentIndex)); }

    std::unique_ptr<SimulatorProcess> sim;
    std::unique_ptr<EndToEndWindow> window;
    GChartWizard* chart = nullptr; // owned by the window's page stack
    QStringList messages;
};

TEST_F(ChartWizardEndToEnd, TwoPageChartFromTemplateToSavedFiles)
{
    // Advanced mode, no job: the template makes a new job, File Settings saves it.
    ASSERT_EQ(currentTitle(), "Jobs List");
    ASSERT_TRUE(nextTo("Chart Templates"));
    auto* templates = current<GStepChartTemplates>();
    ASSERT_NE(templates, nullptr);
    const auto found = templates->form()->listWidgetTemplates->findItems("Fixture", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    templates->form()->listWidgetTemplates->setCurrentItem(found.first());
    ASSERT_TRUE(nextTo("Chart Definition"));
    ASSERT_TRUE(nextTo("Measurement Settings"));
    ASSERT_TRUE(nextTo("File Settings"));
    auto* files = current<GStepFileSettings>();
    files->form()->lineEditJobName->setText(jobName);
    ASSERT_TRUE(nextTo("Jobs List"));
    GJobsManager* manager = chart->getJobsManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(QFileInfo::exists(manager->folder + "/" + jobName + ".xml")) << manager->folder.toStdString();

    // The job chosen in the job list: the measuring pages follow.
    Job* job = manager->job(jobName);
    ASSERT_NE(job, nullptr);
    auto* list = dynamic_cast<GStepJobList*>(chart->stepAt(0)->activeStep());
    ASSERT_NE(list, nullptr);
    list->JobListItemChanged(job);
    shoot("jobs-list.png");
    ASSERT_TRUE(nextTo("Chart Definition"));
    shoot("chart-definition.png");
    ASSERT_TRUE(nextTo("Measurement Settings"));
    shoot("measurement-settings.png");
    auto* settings = current<GStepMeasurementSettings>();
    ASSERT_NE(settings, nullptr);
    settings->ui.radioBtnManualPositioning->click();
    ASSERT_TRUE(nextTo("Insert Target"));
    shoot("insert-target.png");
    // The sheet is pulled in once the instrument's key is pressed; until then the page says so and
    // offers Cancel.
    auto* insert = current<GStepInsertTarget>();
    ASSERT_NE(insert, nullptr);
    window->next->click();
    ASSERT_TRUE(waitUntil([&] { return chart->stepBusy; }, 10000));
    EXPECT_TRUE(insert->ui.labelUserInstructions->isVisible());
    EXPECT_EQ(insert->ui.labelUserInstructions->text(), "Insert the target and press the instrument's key to pull it in.");
    EXPECT_TRUE(insert->ui.cancelButton->isVisible() && insert->ui.cancelButton->isEnabled());
    shoot("insert-target-waiting.png");
    ASSERT_EQ(sim->Control("key 1"), "ok");
    ASSERT_TRUE(waitUntil([&] { return currentTitle() == "Manual Positioning" && !chart->stepBusy; }, 60000));
    waitUntil([&] { return false; }, 600);
    ASSERT_EQ(sim->Control("key 0"), "ok");

    // Positioned on the sheet's corners.
    const int cornerX[4] = {1000, 3000, 3000, 1000}, cornerY[4] = {500, 500, 1500, 1500};
    ASSERT_NO_FATAL_FAILURE(positionOnCorners(cornerX, cornerY));
    shoot("positioning.png");
    ASSERT_TRUE(nextTo("Measure Target"));
    auto* measure = current<GStepMeasureTarget>();
    ASSERT_NE(measure, nullptr);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(std::make_pair(chart->job->target->Corner_X[k], chart->job->target->Corner_Y[k]), std::make_pair(cornerX[k], cornerY[k])) << k;

    // Entering the page starts page 1.
    const auto label = [&] { return measure->ui.labelProgressInfo->text(); };
    ASSERT_TRUE(waitUntil([&] { return label().startsWith("Measurement of page 1 is completed.") || label().contains("cancel"); }, 180000));
    ASSERT_EQ(label(), "Measurement of page 1 is completed. Insert Page 2 and press \"Start\" to continue.");
    measure->ui.tabWidgetMain->setCurrentIndex(0);
    shoot("measure-page1-done.png");

    // Start leads through inserting and positioning page 2; the measure page then continues the
    // measurement from its backup.
    layPage(2);
    measure->ui.pushButtonStart->click();
    ASSERT_TRUE(waitUntil([&] { return currentTitle() == "Insert Target" && !chart->stepBusy; }, 30000)) << currentTitle().toStdString();
    waitUntil([&] { return false; }, 600);
    ASSERT_EQ(sim->Control("key 1"), "ok");
    ASSERT_TRUE(nextTo("Manual Positioning", 60000));
    ASSERT_EQ(sim->Control("key 0"), "ok");
    ASSERT_TRUE(nextTo("Measure Target"));
    ASSERT_TRUE(waitUntil([&] { return label() == "Measurement successfully completed." || label().contains("cancel"); }, 180000));
    ASSERT_EQ(label(), "Measurement successfully completed.");
    for (const QString& text : messages)
        EXPECT_FALSE(text.contains("interrupted unexpectedly")) << "asked on a run that was not interrupted";
    measure->ui.tabWidgetMain->setCurrentIndex(1);
    shoot("measure-page2-done.png");

    // File Settings proposes <job>-<yyyyMMddHHmmss>00 in the measurements folder; Finalize shows it.
    ASSERT_TRUE(nextTo("File Settings"));
    files = current<GStepFileSettings>();
    const QString name = files->form()->lineEditJobName->text();
    EXPECT_TRUE(QRegularExpression("^" + QRegularExpression::escape(jobName) + "-\\d{14}00$").match(name).hasMatch()) << name.toStdString();
    const QString folder = files->form()->lineEditMeasurementPath->text();
    EXPECT_TRUE(folder.startsWith(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/")) << folder.toStdString();
    shoot("file-settings.png");
    ASSERT_TRUE(nextTo("Finalize"));
    shoot("finalize.png");
    const QString base = folder + "/" + name;
    // The text export is one file per kind of value.
    for (const char* suffix : {".lab.txt", ".spd.txt", ".xyz.txt", ".den.txt", ".cie", ".CIE.txt", ".cxf"})
        EXPECT_TRUE(QFileInfo::exists(base + suffix)) << suffix << " among " << QDir(folder).entryList().join(' ').toStdString();
    EXPECT_FALSE(QFileInfo::exists(base + ".bin")) << "removed outside the debug mode";
    EXPECT_TRUE(Settings::value(Settings::CurrentMeasureJob).toString().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder + "/currentMeasurement.bin"));
    // The finalize page found the measurement; Next ends the run, and the job list lists the
    // measurement under the job at once.
    EXPECT_TRUE(messages.filter("missing", Qt::CaseInsensitive).isEmpty()) << messages.join(" | ").toStdString();
    ASSERT_TRUE(nextTo("Jobs List"));
    QStringList listed;
    for (int row = 0; row < list->measurementFilter().rowCount(); ++row)
        listed << list->measurementFilter().index(row, 0).data(GJobsMeasurementsManager::BaseNameRole).toString();
    EXPECT_TRUE(listed.contains(name)) << listed.join(" | ").toStdString();
    shoot("jobs-list-after-run.png");

    // Independent readers: Little CMS's IT8 reader, xmllint against the CxF3 schema, and the colour
    // of every patch against the simulator's true spectra.
    QProcess check;
    check.setProcessChannelMode(QProcess::ForwardedChannels);
    check.start("/usr/bin/python3", {TESSORA_SOURCE_DIR "/tests/app/chart/check_chart_measurement.py", IT8DUMP_PATH,
                                        TESSORA_SHARED_DIR "/data/schemas/CxF3_Core.xsd", base, "10", "5", "2"});
    ASSERT_TRUE(check.waitForFinished(120000));
    EXPECT_EQ(check.exitCode(), 0);
}

// The simulator as scripts/run starts it: the T100 persona with an operator at the table, who lays the
// sheet and presses the key whenever the table takes one, and the table finds the sheet by its own
// auto-positioning. The program's shipped charts are installed as at start-up.
class ShippedChartEasyMode : public ChartWizardEndToEnd {
protected:
    void SetUp() override
    {
        initDeviceLibraryOnce();
        answerPrompts();
        ShippedCharts::installMissing();
        // The template lists are read once per process: again, as a start-up after the install.
        loadTemplateLists(TemplateLists::instance());
        sim = std::make_unique<SimulatorProcess>("t100");
        ASSERT_TRUE(sim->Started());
        ASSERT_EQ(sim->Control("operator 1"), "ok");
        ASSERT_TRUE(tessora::test::ConnectSimulatedTable(sim->tcpPort));
        openWindow("ZUDIRUV T100", "Zudiruv T100", QSize(1366, 740), true);
    }

};

// The road a new user takes: easy mode, a shipped template, the table finding each sheet itself, two
// pages, the hidden File Settings, Finalize; every patch read under its own name.
TEST_F(ShippedChartEasyMode, TwoPagesOfAShippedTemplateToSavedFiles)
{
    // The new job from the shipped template: easy mode names it in the jobs folder's dialog.
    ASSERT_EQ(currentTitle(), "Jobs List");
    ASSERT_TRUE(nextTo("Chart Templates"));
    auto* templates = current<GStepChartTemplates>();
    ASSERT_NE(templates, nullptr);
    shoot("easy-templates.png");
    const auto found = templates->form()->listWidgetTemplates->findItems("Tessora CMYK 200", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    templates->form()->listWidgetTemplates->setCurrentItem(found.first());
    GJobsManager* manager = chart->getJobsManager();
    ASSERT_NE(manager, nullptr);
    PromptService::setDialogAnswerer([&](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        if (!files)
            return int(QDialog::Rejected);
        files->selectFile(manager->folder + "/First run.xml");
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(nextTo("Jobs List"));
    Job* job = manager->job("First run");
    ASSERT_NE(job, nullptr) << "the template made a job";

    // Chosen: insertion, positioning and the measurement of page 1.
    auto* list = dynamic_cast<GStepJobList*>(chart->stepAt(0)->activeStep());
    ASSERT_NE(list, nullptr);
    list->JobListItemChanged(job);
    shoot("easy-jobs-list.png");
    ASSERT_TRUE(nextTo("Insert Target"));
    shoot("easy-insert-target.png");
    // Easy mode on this table positions by the table's own auto-positioning: no corners to teach.
    window->next->click();
    ASSERT_TRUE(waitUntil([&] { return currentTitle() == "Measure Target"; }, 120000)) << currentTitle().toStdString();
    auto* measure = current<GStepMeasureTarget>();
    ASSERT_NE(measure, nullptr);
    const auto label = [&] { return measure->ui.labelProgressInfo->text(); };
    ASSERT_TRUE(waitUntil([&] { return label().startsWith("Measurement of page 1 is completed.") || label().contains("cancel"); }, 240000));
    ASSERT_EQ(label(), "Measurement of page 1 is completed. Insert Page 2 and press \"Start\" to continue.");
    shoot("easy-measure-page1-done.png");

    // Page 2: Start has the table take the next sheet in (the operator lays it) and find it.
    measure->ui.pushButtonStart->click();
    ASSERT_TRUE(waitUntil([&] { return label() == "Measurement successfully completed." || label().contains("cancel"); }, 240000))
        << label().toStdString();
    ASSERT_EQ(label(), "Measurement successfully completed.");
    measure->ui.tabWidgetMain->setCurrentIndex(1);
    shoot("easy-measure-page2-done.png");
    for (const QString& text : messages)
        EXPECT_FALSE(text.contains("interrupted unexpectedly")) << "asked on a run that was not interrupted";

    // Next saves through the hidden File Settings and shows Finalize.
    ASSERT_TRUE(nextTo("Finalize"));
    shoot("easy-finalize.png");
    auto* files = dynamic_cast<GStepFileSettings*>(chart->findStep(StepKind::FileSettings));
    ASSERT_NE(files, nullptr);
    ASSERT_FALSE(files->lastSavedFile.isEmpty());
    const QString base = QFileInfo(files->lastSavedFile).absolutePath() + "/" + QFileInfo(files->lastSavedFile).completeBaseName();
    for (const char* suffix : {".lab.txt", ".cie", ".CIE.txt", ".cxf"})
        EXPECT_TRUE(QFileInfo::exists(base + suffix)) << base.toStdString() << suffix;
    // No box on the road: a shipped chart suits the table.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();

    QProcess check;
    check.setProcessChannelMode(QProcess::ForwardedChannels);
    check.start("/usr/bin/python3", {TESSORA_SOURCE_DIR "/tests/app/chart/check_chart_measurement.py", IT8DUMP_PATH,
                                        TESSORA_SHARED_DIR "/data/schemas/CxF3_Core.xsd", base, "10", "10", "2"});
    ASSERT_TRUE(check.waitForFinished(120000));
    EXPECT_EQ(check.exitCode(), 0);
}

} // namespace

// The desktop's Documents folder, as its user-dirs file names it, before anything looks it up.
void setDocumentsFolder(const QString& name)
{
    const QString home = QDir::homePath();
    QDir().mkpath(home + "/" + name);
    write(home + "/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/" + name.toUtf8() + "\"\n");
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc > 3) {
        setDocumentsFolder(QString::fromLocal8Bit(argv[2]));
        jobName = QString::fromLocal8Bit(argv[3]);
    }
    // As the program does at start-up: the measuring display draws reference colours through them.
    ColourTransforms::createColorTransforms();
    ::testing::InitGoogleTest(&argc, argv);
    shots = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QDir().mkpath(shots);
    return RUN_ALL_TESTS();
}
