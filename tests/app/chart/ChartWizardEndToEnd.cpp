// The chart workflow from end to end under an X server: the chart wizard in advanced mode creates a
// job from a template on a fixture chart of 10 x 5 patches on two pages, the job is chosen in the
// job list, inserted, positioned on the simulator's chart (a T50 over TCP), both pages are measured
// (page 2 laid on the table when asked), saved on File Settings and shown on Finalize. The saved
// files are then read back by independent tools (check_chart_measurement.py).
// Usage: ChartWizardEndToEnd <screenshot folder> [<Documents folder name> <job name>]; HOME must be
// an empty folder. With the two names the desktop's Documents folder is $HOME/<name> (as localised
// desktops have it) and the job gets the name given: paths and names then travel as UTF-8.
#include "../LibraryHome.h"
#include "../wizard/TestWizard.h"

#include "chart/GChartWizard.h"
#include "chart/GStepFileSettings.h"
#include "chart/GStepFinalize.h"
#include "chart/GStepManualPositioning.h"
#include "chart/GStepMeasureTarget.h"
#include "foundation/ColourTransforms.h"
#include "foundation/PromptService.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "jobs/GJobsManager.h"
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

#include "chart/GStepChartTemplates.h"

#include <kandrel/link.h>
#include <kandrel/records.h>
#include <kandrel/session.h>
#include <kandrel/settings.h>
#include <kandrel/table.h>

#include <QApplication>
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

bool waitUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

bool write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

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
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            std::fprintf(stderr, "message: %s\n", qPrintable(m.text));
            messages << m.text;
            // Page 2 continues the measurement that page 1 left in the crash backup.
            if (m.text.contains("Would you like to continue the aborted measurement?"))
                return QMessageBox::Yes;
            return QMessageBox::Ok;
        });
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

        window = std::make_unique<EndToEndWindow>();
        window->instrument.connectionExists = window->instrument.connected = true;
        window->instrument.modelName = "ZUDIRUV T50 RT";
        window->instrument.typeName = "Zudiruv T50";
        window->instrument.offers = {true, false, true, true, true}; // reflection, all apertures
        window->resize(1200, 860);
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
    ASSERT_TRUE(nextTo("Measurement Settings"));
    auto* settings = current<GStepMeasurementSettings>();
    ASSERT_NE(settings, nullptr);
    settings->ui.radioBtnManualPositioning->click();
    ASSERT_TRUE(nextTo("Insert Target"));
    // The sheet is pulled in once the instrument's key is pressed.
    ASSERT_EQ(sim->Control("key 1"), "ok");
    ASSERT_TRUE(nextTo("Manual Positioning", 60000));
    ASSERT_EQ(sim->Control("key 0"), "ok");

    // Positioned on the sheet's corners.
    auto* positioning = current<GStepManualPositioning>();
    ASSERT_NE(positioning, nullptr);
    positioning->ui.radioBtnPosCorners->click();
    const int cornerX[4] = {1000, 3000, 3000, 1000}, cornerY[4] = {500, 500, 1500, 1500};
    const auto setCorner = [&](QSpinBox* x, QSpinBox* y, int slot) {
        x->setValue(cornerX[slot]);
        emit x->editingFinished();
        y->setValue(cornerY[slot]);
        emit y->editingFinished();
    };
    setCorner(positioning->ui.spinBoxXUpperLeft, positioning->ui.spinBoxYUpperLeft, positioning->slotTL);
    positioning->ui.pushBtnNextCorner->click();
    setCorner(positioning->ui.spinBoxXUpperRight, positioning->ui.spinBoxYUpperRight, positioning->slotTR);
    positioning->ui.pushBtnNextCorner->click();
    setCorner(positioning->ui.spinBoxXLower, positioning->ui.spinBoxYLower, positioning->slotLR);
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
    // The finalize page found the measurement; the job list lists it under the job.
    EXPECT_TRUE(messages.filter("missing", Qt::CaseInsensitive).isEmpty()) << messages.join(" | ").toStdString();
    list->JobListItemChanged(job);
    auto* measurements = dynamic_cast<GJobsMeasurementsManager*>(manager);
    ASSERT_NE(measurements, nullptr);
    measurements->scanMeasurementsFolder(QDir(folder));
    QStringList listed;
    for (int row = 0; row < list->measurementFilter().rowCount(); ++row)
        listed << list->measurementFilter().index(row, 0).data(GJobsMeasurementsManager::BaseNameRole).toString();
    EXPECT_TRUE(listed.contains(name)) << listed.join(" | ").toStdString();

    // Independent readers: Little CMS's IT8 reader, xmllint against the CxF3 schema, and the colour
    // of every patch against the simulator's true spectra.
    QProcess check;
    check.setProcessChannelMode(QProcess::ForwardedChannels);
    check.start("/usr/bin/python3", {TESSORA_SOURCE_DIR "/tests/app/chart/check_chart_measurement.py", IT8DUMP_PATH,
                                        TESSORA_SHARED_DIR "/data/schemas/CxF3_Core.xsd", base, "10", "5", "2"});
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
