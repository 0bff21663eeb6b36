// The chart road of a new user, by clicks in the program's own main window under an X server at
// 1366 x 768, on each family of the simulator: easy mode, a shipped template of two pages, a job made
// from it, both pages measured, Finalize. Afterwards the job list agrees with itself, the files
// name the instrument that measured them, and every patch lies within 1 delta E of its truth.
// Usage (HOME an empty folder): ChartRoadOnScreen <screenshot folder>
#include "MainWindowRoad.h"

#include "chart/definition/GStepChartTemplates.h"
#include "chart/files/GStepFileSettings.h"
#include "analyzer/DualColorTable.h"
#include "chart/measuring/GStepMeasureTarget.h"
#include "chart/measuring/MeasureChartTarget.h"
#include "chart/positioning/GStepInsertTarget.h"
#include "foundation/CommandLine.h"
#include "foundation/Constants.h"
#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "jobs/GJobsManager.h"
#include "jobs/Job.h"
#include "mainwindow/InstrumentConnection.h"
#include "mainwindow/MainWindowStartup.h"
#include "mainwindow/Tessora.h"
#include "support/FileBytes.h"
#include "support/SimulatorFixture.h"
#include "jobs/GJobsContainerWidget.h"
#include "jobs/JobButton.h"
#include "wizard/GStepJobList.h"
#include "wizard/JobListWizard.h"

#include "ui_GStepChartTemplates.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QtTest/QTest>

#include <cstdio>
#include <functional>
#include <memory>

#include <csignal>
#include <sys/wait.h>

using tessora::test::SimulatorProcess;
using tessora::test::simulatorOnAPortOfItsOwn;
using tessora::test::fileBytes;

namespace {

QString shotFolder;

struct Family {
    const char* persona;
    const char* model; // the model text the unit reports
    const char* serial;
    const char* module;
    std::vector<std::string> controls; // what the operator does before the run
};

// The "T40"/"Pivra" tables take the sheet turned a quarter, its first row along y, where their left
// auto-positioning line must run (the simulator's own sheet lies as the other tables take it).
const std::string kSheetAlongY = "chart 1000 2500 1000 500 3000 500 10 10";

class ChartRoad : public MainWindowRoad, public ::testing::WithParamInterface<Family> {
protected:
    bool restartsTheUnit = false; // the unit is killed and started again on its port
    void SetUp() override
    {
        MainWindowRoad::SetUp();
        shots = shotFolder;
        prefix = GetParam().persona;
    }
    void TearDown() override
    {
        sim.reset();
        MainWindowRoad::TearDown();
        deactivateMeasurementLog();
    }

    // The family's simulator as the operator leaves it, the main window connected to it in the mode
    // given, and the chart workflow's templates page with the shipped two-page template chosen.
    // `measurementLog` keeps the log a run from the command line keeps.
    void openShippedTemplate(bool easy, bool measurementLog, const QString& shot)
    {
        sim = restartsTheUnit ? simulatorOnAPortOfItsOwn(GetParam().persona)
                              : std::make_unique<SimulatorProcess>(GetParam().persona);
        ASSERT_TRUE(sim->Started());
        for (const std::string& control : GetParam().controls)
            ASSERT_EQ(sim->Control(control), "ok") << control;

        Settings::setValue(Settings::WizardMode, easy ? QStringLiteral("Easy") : QStringLiteral("Advanced"));
        if (measurementLog) {
            ASSERT_TRUE(activateMeasurementLog(QString()));
        }
        ASSERT_TRUE(openMainWindow(*sim)) << "connected";
        ASSERT_EQ(window->easyMode(), easy);

        window->chartTypeJobSelected();
        wizard = dynamic_cast<JobListWizard*>(window->activeWizard());
        ASSERT_NE(wizard, nullptr);
        ASSERT_TRUE(waitFor([&] { return settled("Jobs List"); }, 10000));
        ASSERT_TRUE(next("Chart Templates"));
        auto* templates = current<GStepChartTemplates>();
        ASSERT_NE(templates, nullptr);
        ASSERT_TRUE(templates->form()->checkBoxShowTemplates->isChecked());
        const auto found = templates->form()->listWidgetTemplates->findItems("Tessora CMYK 200", Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        EXPECT_FALSE(found.first()->isHidden()) << "offered for this instrument";
        templates->form()->listWidgetTemplates->setCurrentItem(found.first());
        shoot(shot);
    }

    std::unique_ptr<SimulatorProcess> sim;
};

// The job list's three signs of the chosen job agree: the highlighted (checked) button, the job the
// list works on, and the breadcrumb of the pages Next leads to.
void expectListAgrees(GStepJobList* list, const char* when)
{
    JobButton* checked = list->jobsContainer()->checkedButton();
    Job* shownJob = checked ? checked->job() : nullptr;
    EXPECT_EQ(shownJob, list->selectedJob()) << when << ": the checked button is the chosen job";
    EXPECT_EQ(list->wizard->jobSelected, list->selectedJob() != nullptr) << when << ": the breadcrumb follows the chosen job";
}

// The measurement files of the run: <base>.cie, .cxf and the others.
QString measurementBase(JobListWizard* wizard)
{
    auto* files = dynamic_cast<GStepFileSettings*>(wizard->findStep(StepKind::FileSettings));
    if (!files || files->lastSavedFile.isEmpty())
        return {};
    const QFileInfo saved(files->lastSavedFile);
    return saved.absolutePath() + "/" + saved.completeBaseName();
}

// The unit named in the files: its model with its firmware, its serial number once, and its module
// number where the unit tells one (from firmware 4.00 on); never an empty field.
void expectNamesTheUnit(const QString& named, const Family& family)
{
    EXPECT_TRUE(named.startsWith(QLatin1String(family.model))) << named.toStdString();
    EXPECT_TRUE(named.contains(QRegularExpression("\\d+\\.\\d+"))) << "firmware: " << named.toStdString();
    EXPECT_FALSE(named.contains("SN=,")) << "a serial number: " << named.toStdString();
    EXPECT_EQ(named.count(QLatin1String(family.serial)), 1) << "named once: " << named.toStdString();
    EXPECT_FALSE(named.contains("MN=,") || named.endsWith("MN=")) << "no empty module number: " << named.toStdString();
    if (family.module[0]) {
        EXPECT_TRUE(named.contains(QStringLiteral(",MN=") + QLatin1String(family.module))) << named.toStdString();
    }
}

// Every patch of both pages read back by independent tools, nearest its own truth and within 1 delta E.
bool everyPatchRight(const QString& base)
{
    QProcess check;
    check.setProcessChannelMode(QProcess::ForwardedChannels);
    check.start("/usr/bin/python3", {TESSORA_SOURCE_DIR "/tests/app/chart/check_chart_measurement.py", IT8DUMP_PATH,
                                     TESSORA_SHARED_DIR "/data/schemas/CxF3_Core.xsd", base, "10", "10", "2"});
    return check.waitForFinished(120000) && check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0;
}

} // namespace

TEST_P(ChartRoad, EasyModeTwoPagesReachFinalizeAndTheFilesNameTheirInstrument)
{
    const Family& family = GetParam();
    // A new job from the shipped template of two pages, named in the jobs folder's dialog.
    ASSERT_NO_FATAL_FAILURE(openShippedTemplate(true, true, "templates.png"));
    GJobsManager* manager = wizard->getJobsManager();
    ASSERT_NE(manager, nullptr);
    PromptService::setDialogAnswerer([&](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        if (!files)
            return int(QDialog::Rejected);
        files->selectFile(manager->folder + "/First run.xml");
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(next("Jobs List"));
    // The template was offered for this instrument: picking it raises no objection.
    EXPECT_TRUE(messages.filter("not developed for use").isEmpty()) << messages.join(" | ").toStdString();
    Job* job = manager->job("First run");
    ASSERT_NE(job, nullptr) << "the template made a job";
    auto* list = dynamic_cast<GStepJobList*>(wizard->stepAt(0)->activeStep());
    ASSERT_NE(list, nullptr);
    shoot("jobs-list-new-job.png");
    expectListAgrees(list, "the new job");
    JobButton* button = list->jobsContainer()->buttons.value("First run");
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return list->selectedJob() == job; }, 5000));
    shoot("jobs-list.png");

    // Insertion and positioning as the unit asks for them, then page 1.
    clickNext();
    GStepMeasureTarget* measure = nullptr;
    const auto label = [&] { return measure ? measure->ui.labelProgressInfo->text() : QString(); };
    for (int step = 0; step < 8 && !measure; ++step) {
        waitFor([&] { return (title() == "Measure Target") || (!wizard->stepBusy && wizard->targetIndex == -1 && title() != "Jobs List"); },
                120000);
        if (title() == "Measure Target") {
            measure = current<GStepMeasureTarget>();
            break;
        }
        shoot("on-the-way-" + QString::number(step) + ".png");
        clickNext();
        waitFor([] { return false; }, 500);
    }
    ASSERT_NE(measure, nullptr) << "on " << title().toStdString();
    // The page while it measures, for the screenshots.
    const auto firstPatchMeasured = [&] {
        const ZudiruvTarget* record = measure->chart ? measure->chart->record() : nullptr;
        return record && record->Row_Table && record->Row_Table[0] && record->Row_Table[0][0].Integration_Time != 0;
    };
    if (waitFor(firstPatchMeasured, 120000)) {
        waitFor([] { return false; }, 500);
        shoot("measuring.png");
        // The page fits while it measures: no scrolling of the main window, its navigation on screen.
        const QScrollBar* scroll = window->ui.scrollArea->verticalScrollBar();
        EXPECT_FALSE(scroll->isVisible()) << scroll->maximum() << " px to scroll while measuring";
        const QWidget* viewport = window->ui.scrollArea->viewport();
        const QRect screen(viewport->mapTo(window.get(), QPoint(0, 0)), viewport->size());
        const QStringList off = onscreen::offScreen(window.get());
        EXPECT_TRUE(off.isEmpty()) << off.join("\n  ").toStdString();
        for (QWidget* shown : std::initializer_list<QWidget*>{measure->ui.labelProgressInfo, measure->ui.pushButtonCancel,
                                                              window->ui.buttonNext, window->ui.buttonHome})
            EXPECT_TRUE(screen.contains(QRect(shown->mapTo(window.get(), QPoint(0, 0)), shown->size())))
                << shown->objectName().toStdString() << " off screen while measuring";
    }
    ASSERT_TRUE(waitFor([&] { return label().startsWith("Measurement of page 1 is completed.") || label().contains("cancel") ||
                                     label().contains("rror"); },
                        300000))
        << label().toStdString();
    ASSERT_EQ(label(), "Measurement of page 1 is completed. Insert Page 2 and press \"Start\" to continue.");
    shoot("page1-done.png");

    // Page 2: Start leads through what the unit needs for the next sheet.
    measure->ui.pushButtonStart->click();
    for (int step = 0; step < 8; ++step) {
        if (waitFor([&] { return (title() == "Measure Target" && (label() == "Measurement successfully completed." ||
                                                                   label().contains("cancel") || label().contains("rror"))) ||
                                 (title() != "Measure Target" && !wizard->stepBusy && wizard->targetIndex == -1); },
                    300000) &&
            title() == "Measure Target")
            break;
        shoot("page2-on-the-way-" + QString::number(step) + ".png");
        if (title() == "Jobs List" || title() == "Finalize")
            break;
        clickNext();
        waitFor([] { return false; }, 500);
    }
    ASSERT_EQ(title(), "Measure Target") << "the wizard stays with the measurement after its last page";
    ASSERT_EQ(label(), "Measurement successfully completed.");
    shoot("page2-done.png");

    // Next saves (File Settings is hidden in easy mode) and shows Finalize; a run that goes on by
    // itself goes there too.
    waitFor([&] { return title() != "Measure Target"; }, 1500);
    if (title() == "Measure Target")
        clickNext();
    waitFor([&] { return (settled("Finalize") || settled("Jobs List")); }, 60000);
    waitFor([] { return false; }, 400);
    if (title() == "Jobs List")
        expectListAgrees(list, "back from the run");
    ASSERT_EQ(title(), "Finalize") << "Finalize after the last page";
    shoot("finalize.png");
    const QString base = measurementBase(wizard);
    ASSERT_FALSE(base.isEmpty());
    for (const char* suffix : {".cie", ".cxf"})
        EXPECT_TRUE(QFileInfo::exists(base + suffix)) << base.toStdString() << suffix;

    // Back on the job list: the job measured is the one highlighted, its breadcrumb and the checked
    // button agree, and Next goes on with that job.
    ASSERT_TRUE(next("Jobs List"));
    shoot("jobs-list-after.png");
    expectListAgrees(list, "after the run");
    EXPECT_TRUE(wizard->jobSelected) << "the measured job stays chosen";
    EXPECT_EQ(list->selectedJob() ? list->selectedJob()->name : QString(), QStringLiteral("First run"));

    // The jobs folder read again (its job saved, as leaving Finalize does): the chosen job stays chosen.
    // The button read anew may be made where the one it replaces was freed: its going is what tells.
    const QPointer<JobButton> before = list->jobsContainer()->buttons.value("First run");
    const QString jobFile = manager->folder + "/First run.xml";
    const QByteArray stored = fileBytes(jobFile);
    {
        QFile rewrite(jobFile);
        ASSERT_TRUE(rewrite.open(QIODevice::WriteOnly | QIODevice::Truncate) && rewrite.write(stored) == stored.size());
    }
    QFile(jobFile).setFileTime(QDateTime::currentDateTime().addSecs(2), QFileDevice::FileModificationTime);
    QDir(manager->folder).mkdir("touched");
    ASSERT_TRUE(waitFor([&] {
        JobButton* now = list->jobsContainer()->buttons.value("First run");
        return now && (!before || now != before);
    }, 60000)) << "read again";
    waitFor([] { return false; }, 300);
    expectListAgrees(list, "after the folder was read again");
    EXPECT_TRUE(wizard->jobSelected) << "the job stays chosen";
    EXPECT_EQ(list->selectedJob() ? list->selectedJob()->name : QString(), QStringLiteral("First run"));
    // The instrument that measured, named alike in every file: model, serial and firmware.
    const QByteArray cie = fileBytes(base + ".cie");
    const QRegularExpression instrumentation("INSTRUMENTATION\\s+\"([^\"]*)\"");
    const auto match = instrumentation.match(QString::fromLatin1(cie));
    ASSERT_TRUE(match.hasMatch()) << cie.left(800).toStdString();
    const QString named = match.captured(1);
    std::fprintf(stderr, "INSTRUMENTATION %s; files: %s\n", qPrintable(named),
                 qPrintable(QDir(QFileInfo(base).absolutePath()).entryList(QDir::Files).join(' ')));
    expectNamesTheUnit(named, family);

    // CxF3: every patch named as in the CGATS file and dated by its measurement.
    const QString cxf = QString::fromUtf8(fileBytes(base + ".cxf"));
    EXPECT_TRUE(cxf.contains("<cc:Model>" + named.toHtmlEscaped() + "</cc:Model>")) << "the CxF3 names it alike";
    EXPECT_FALSE(cxf.contains("Name=\"\"")) << "patches named";
    EXPECT_FALSE(cxf.contains("1970-01-01")) << "patches dated";
    EXPECT_TRUE(cxf.contains("Name=\"A1\"")) << cxf.left(2000).toStdString();
    const QByteArray lab = fileBytes(base + ".lab.txt");
    for (const char* name : {"\tA1\t", "\tJ10\t", "\tK1\t"})
        if (!lab.isEmpty()) {
            EXPECT_TRUE(lab.contains(name)) << "the CGATS file names the patches alike: " << name;
        }

    // The CxF3 document for outside profilers: the geometry of the unit, the patches' own dates.
    const QString mxf = QString::fromUtf8(fileBytes(base + ".mxf"));
    if (!mxf.isEmpty()) {
        EXPECT_TRUE(mxf.contains("<cc:IlluminationAngle>45</cc:IlluminationAngle>")) << "45/0 as the CGATS file says";
        EXPECT_TRUE(cie.contains("MEASUREMENT_GEOMETRY\t\"45/0\"") || cie.contains("\"45/0\"")) << "the CGATS geometry";
    }

    // A camera picture the unit did not hand over is logged once, not shown as a box per page.
    EXPECT_TRUE(messages.filter("File not found").isEmpty()) << messages.join(" | ").toStdString();
    if (QString(family.persona) == "qmx-pvq") {
        QByteArray logs;
        const QDir logFolder(Utils::GetDataFolder() + "/" + Constants::LogFolderName);
        for (const QString& name : logFolder.entryList(QDir::Files))
            logs += fileBytes(logFolder.filePath(name));
        EXPECT_EQ(logs.count("no camera picture"), 1) << "logged once";
    }

    // The measurement log names the link that was used.
    const QByteArray log = fileBytes(measurementLogPath());
    EXPECT_TRUE(log.contains("ComPort=")) << measurementLogPath().toStdString();
    EXPECT_FALSE(log.contains("ComPort=USB")) << "a TCP link";

    EXPECT_TRUE(everyPatchRight(base)) << "the measured colours";
}

// Advanced mode shows the pages that easy mode skips (Chart Definition, Measurement Settings, File
// Settings, Manual Positioning where the unit needs it): each page on the way to measuring names
// every control on it.
TEST_P(ChartRoad, AdvancedModeNamesEveryControlOnTheWayToMeasuring)
{
    ASSERT_NO_FATAL_FAILURE(openShippedTemplate(false, false, "advanced-templates.png"));

    // Next from the templates leads through the job's pages and the insertion to the measuring page.
    QStringList passed;
    for (int step = 0; step < 12 && title() != "Measure Target"; ++step) {
        // Back on the job list with the job made: that job is measured.
        if (title() == "Jobs List") {
            auto* list = dynamic_cast<GStepJobList*>(wizard->stepAt(0)->activeStep());
            ASSERT_NE(list, nullptr);
            JobButton* made = list->jobsContainer()->buttons.value("Tessora CMYK 200-1");
            ASSERT_NE(made, nullptr) << list->jobsContainer()->buttons.keys().join(" | ").toStdString();
            QTest::mouseClick(made, Qt::LeftButton);
            ASSERT_TRUE(waitFor([&] { return list->selectedJob() == made->job(); }, 5000));
        }
        // Every Next leads to another page.
        const QString from = title();
        ASSERT_TRUE(clickNextOnceReady(120000)) << from.toStdString();
        ASSERT_TRUE(waitFor([&] { return title() != from && (title() == "Measure Target" || idle()); }, 120000))
            << "Next on " << from.toStdString() << " after " << passed.join(" | ").toStdString();
        waitFor([] { return false; }, 400);
        if (title() == "Measure Target")
            break;
        passed << title();
        shoot("advanced-" + QString::number(step) + ".png");
    }
    std::fprintf(stderr, "advanced pages: %s\n", qPrintable(passed.join(" | ")));
    ASSERT_EQ(title(), "Measure Target") << passed.join(" | ").toStdString();
    EXPECT_TRUE(passed.contains("Measurement Settings")) << passed.join(" | ").toStdString();
    auto* measure = current<GStepMeasureTarget>();
    ASSERT_NE(measure, nullptr);
    shoot("advanced-measure-target.png");
    // The run ends here: cancelled, the page idle again.
    if (measure->ui.pushButtonCancel->isEnabled())
        QTest::mouseClick(measure->ui.pushButtonCancel, Qt::LeftButton);
    waitFor([&] { return !wizard->stepBusy; }, 120000);
}

// The link lost while page 2, the last page, measures: the unit's simulator killed. The program
// says once that the connection was lost and Next saves nothing: it offers to measure the missing
// patches or to leave the job. Measured again, the page stays and Connect on it connects to the unit
// started again; left, the job is opened again from the job list and its backup resumed. Either way
// Start measures the rest and the chart is saved once, whole: every patch right, the unit named.
class LostLinkRoad : public ChartRoad {
protected:
    // The answer to the question Next asks about the cut page.
    QMessageBox::StandardButton cutPageAnswer = QMessageBox::Retry;
    GJobsManager* manager = nullptr;
    GStepJobList* list = nullptr;
    GStepMeasureTarget* measure = nullptr;
    QStringList questions; // the questions about the cut page
    QStringList resumeQuestions;
    QStringList connectedInsertTexts; // what Insert Target said while a unit was connected
    int port = 0; // where the killed unit is started again

    LostLinkRoad() { restartsTheUnit = true; }

    QString label() const { return measure ? measure->ui.labelProgressInfo->text() : QString(); }
    QStringList exportsWritten() const
    {
        return QDir(manager->measurementsFolder(true)).entryList({"*.cie", "*.cxf", "*.txt", "*.CIE"}, QDir::Files);
    }

    // The boxes this road changed, pictured as the user sees them.
    void shootBox(const PromptService::Message& m, const QString& name, const PromptService::ButtonTexts& texts)
    {
        QMessageBox box(m.kind == PromptService::Kind::Question ? QMessageBox::Question : QMessageBox::Warning, m.title, m.text,
                        m.buttons);
        for (auto it = texts.begin(); it != texts.end(); ++it)
            box.button(it.key())->setText(it.value());
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        box.grab().save(shots + "/" + prefix + "-" + name);
    }

    void chooseJob()
    {
        JobButton* button = list->jobsContainer()->buttons.value("Cut run");
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return list->selectedJob() && list->selectedJob()->name == "Cut run"; }, 5000));
    }

    // Next on every page a run leads through, once that page is idle, until `done` holds (bounded).
    bool nextUntil(const std::function<bool()>& done)
    {
        QString from = title();
        for (int step = 0; step < 8; ++step) {
            if (!waitFor([&] { return done() || (title() != "Measure Target" && title() != from && idle()); }, 300000))
                return false;
            if (done())
                return true;
            if (auto* insert = current<GStepInsertTarget>(); insert && mainWindowConnected(*window))
                connectedInsertTexts << insert->ui.labelUserInstructions->text();
            from = title();
            clickNext();
        }
        return done();
    }

    // Next from the job list through what the unit needs until the measuring page.
    void toMeasureTarget()
    {
        clickNext();
        nextUntil([&] { return title() == "Measure Target"; });
        measure = current<GStepMeasureTarget>();
    }

    // Until the measuring page ends its run with `done`, a cancel or an error.
    void runToTheEnd(const char* done)
    {
        nextUntil([&] {
            return title() == "Measure Target" && (label().startsWith(done) || label().contains("cancel") || label().contains("rror"));
        });
    }

    // A job from the shipped template, page 1 measured, the unit killed while page 2 measures with
    // some of its lines done (rows on the T50, columns on the Pivra); one box says so.
    void cutTheLastPage()
    {
        ASSERT_NO_FATAL_FAILURE(openShippedTemplate(true, true, "lost-templates.png"));
        manager = wizard->getJobsManager();
        ASSERT_NE(manager, nullptr);
        PromptService::setAnswerer([&](const PromptService::Message& m) {
            std::fprintf(stderr, "box: %s\n", qPrintable(m.text));
            messages << m.text;
            if (m.buttons.testFlag(QMessageBox::Retry)) {
                if (questions.isEmpty())
                    shootBox(m, "leave-question.png", {{QMessageBox::Retry, "Measure again"}, {QMessageBox::Close, "Leave the job"}});
                questions << m.text;
                return cutPageAnswer;
            }
            if (m.text.startsWith("The connection to the instrument was lost."))
                shootBox(m, "lost-link-box.png", {});
            if (m.text.contains("continue the interrupted measurement")) {
                resumeQuestions << m.text;
                shootBox(m, "resume-question.png", {});
            }
            return m.buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::Yes;
        });
        PromptService::setDialogAnswerer([&](QDialog& dialog) {
            if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
                files->selectFile(manager->folder + "/Cut run.xml");
                return int(QDialog::Accepted);
            }
            return int(QDialog::Accepted); // the page begun before: measurement continued
        });
        ASSERT_TRUE(next("Jobs List"));
        ASSERT_NE(manager->job("Cut run"), nullptr);
        list = dynamic_cast<GStepJobList*>(wizard->stepAt(0)->activeStep());
        ASSERT_NE(list, nullptr);
        ASSERT_NO_FATAL_FAILURE(chooseJob());
        ASSERT_NO_FATAL_FAILURE(toMeasureTarget());
        ASSERT_NE(measure, nullptr) << title().toStdString();
        runToTheEnd("Measurement of page 1 is completed.");
        ASSERT_TRUE(label().startsWith("Measurement of page 1 is completed.")) << label().toStdString();
        const auto page2Started = [&] {
            const ZudiruvTarget* t = measure->chart ? measure->chart->record() : nullptr;
            int measured = 0;
            for (int row = 10; t && t->Row_Table && row < 20; ++row)
                for (int column = 0; column < 10; ++column)
                    measured += t->Row_Table[row][column].Measured != 0;
            return measured >= 15 && measured < 80;
        };
        // Start measures at once on the T50; other units lead through their insertion first.
        measure->ui.pushButtonStart->click();
        ASSERT_TRUE(nextUntil(page2Started)) << label().toStdString();
        port = sim->tcpPort;
        ::kill(sim->Pid(), SIGKILL);
        ::waitpid(sim->Pid(), nullptr, 0);
        sim.reset();
        ASSERT_TRUE(waitFor([&] { return !wizard->stepBusy && messages.filter("connection to the instrument was lost").size() == 1; }, 120000))
            << messages.join(" | ").toStdString();
        EXPECT_TRUE(window->ui.buttonConnect->isVisible()) << "Connect offered";
        shoot("lost-link.png");

        // Next saves nothing: it asks what to do with the missing patches. The lost connection is
        // followed up after its box, so Next is pressed once it can be.
        ASSERT_TRUE(clickNextOnceReady(60000)) << label().toStdString();
        ASSERT_TRUE(waitFor([&] { return questions.size() == 1; }, 60000))
            << title().toStdString() << ": " << label().toStdString() << " | " << messages.join(" | ").toStdString();
        EXPECT_TRUE(questions.first().contains("page 2 is incomplete")) << questions.first().toStdString();
        EXPECT_TRUE(exportsWritten().isEmpty()) << exportsWritten().join(' ').toStdString();
    }

    // The unit started again on its port, as the user left it, and Connect clicked.
    void reconnect()
    {
        sim = std::make_unique<SimulatorProcess>(GetParam().persona, port);
        ASSERT_TRUE(sim->Started());
        for (const std::string& control : GetParam().controls)
            ASSERT_EQ(sim->Control(control), "ok") << control;
        QTest::mouseClick(window->ui.buttonConnect, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return mainWindowConnected(*window); }, 60000)) << "connected on " << title().toStdString();
    }

    // The cells of the chart view that show a measured colour, over every page.
    int patchesDrawn() const
    {
        int drawn = 0;
        for (int page = 0; measure && measure->chart && measure->chart->pageTable(page); ++page) {
            const DualColorTable& table = *measure->chart->pageTable(page);
            for (int column = 0; column < table.columnCount(); ++column)
                for (int row = 0; row < table.rowCount(); ++row)
                    if (const DualColorTable::Cell* cell = table.cell(column, row); cell && (cell->twoColors || cell->measuredOnly))
                        ++drawn;
        }
        return drawn;
    }

    // Start measures the missing patches and Next saves the chart once, whole; the box about the
    // lost link was the only one of its kind, no library box showed.
    void finishTheChart(const char* shotName)
    {
        measure->ui.pushButtonStart->click();
        runToTheEnd("Measurement successfully completed.");
        ASSERT_EQ(label(), "Measurement successfully completed.") << messages.join(" | ").toStdString();
        EXPECT_TRUE(exportsWritten().isEmpty()) << exportsWritten().join(' ').toStdString();
        // Painted as they come, before and after the link was lost.
        EXPECT_TRUE(waitFor([&] { return patchesDrawn() == 200; }, 10000)) << "the view draws " << patchesDrawn() << " of 200";
        shoot(QString(shotName) + "-finished.png");
        waitFor([&] { return title() != "Measure Target"; }, 1500);
        if (title() == "Measure Target")
            clickNext();
        ASSERT_TRUE(waitFor([&] { return settled("Finalize"); }, 60000)) << title().toStdString();
        EXPECT_EQ(questions.size(), 1) << "a whole chart goes on without a question";
        shoot(QString(shotName) + "-finalize.png");
        EXPECT_EQ(messages.filter(QRegularExpression("^The connection to the instrument was lost")).size(), 1) << "said once";
        EXPECT_TRUE(messages.filter(QRegularExpression("0x12|serial port|force close")).isEmpty()) << messages.join(" | ").toStdString();

        const QString base = measurementBase(wizard);
        ASSERT_FALSE(base.isEmpty());
        const QString named =
            QRegularExpression("INSTRUMENTATION\\s+\"([^\"]*)\"").match(QString::fromLatin1(fileBytes(base + ".cie"))).captured(1);
        std::fprintf(stderr, "INSTRUMENTATION after the resume: %s\n", qPrintable(named));
        expectNamesTheUnit(named, GetParam());
        const QByteArray log = fileBytes(measurementLogPath());
        EXPECT_EQ(log.count("Measurement=OK"), 1) << "one save, of the whole chart";
        EXPECT_EQ(log.count("Measurement="), 1) << "no other save";
        EXPECT_TRUE(everyPatchRight(base)) << "the measured colours";
        EXPECT_FALSE(connectedInsertTexts.contains("Instrument disconnected.")) << connectedInsertTexts.join(" | ").toStdString();
    }
};

TEST_P(LostLinkRoad, ALinkLostMidPageIsNeverSavedAndTheChartIsFinishedAfterConnecting)
{
    cutPageAnswer = QMessageBox::Retry; // measure again
    ASSERT_NO_FATAL_FAILURE(cutTheLastPage());
    // The page stays and is ready to measure again once connected.
    EXPECT_EQ(title(), "Measure Target");
    EXPECT_EQ(label(), "Page 2 is not completely measured. Connect the instrument, then press 'Start' to measure it.");
    shoot("lost-link-next.png");
    // Connect on the measuring page connects to the unit started again, and the page says so.
    ASSERT_NO_FATAL_FAILURE(reconnect());
    EXPECT_EQ(title(), "Measure Target");
    EXPECT_TRUE(measure->ui.pushButtonStart->isEnabled());
    EXPECT_EQ(label(), "Page 2 is not completely measured. Press 'Start' to measure it.");
    shoot("reconnected.png");
    // Start measures the missing patches: page 2 goes on after its last measured line.
    ASSERT_NO_FATAL_FAILURE(finishTheChart("lost-link"));
    EXPECT_TRUE(resumeQuestions.isEmpty()) << "the page went on with its own run";
}

TEST_P(LostLinkRoad, ALeftJobIsResumedFromItsBackupThroughTheJobListAndFinished)
{
    cutPageAnswer = QMessageBox::Close; // leave the job
    ASSERT_NO_FATAL_FAILURE(cutTheLastPage());
    // Home: nothing written, the backup kept for the next entry.
    ASSERT_TRUE(waitFor([&] { return settled("Jobs List"); }, 30000)) << title().toStdString();
    EXPECT_TRUE(exportsWritten().isEmpty()) << exportsWritten().join(' ').toStdString();
    const QString backup = manager->measurementsFolder(true) + "/currentMeasurement.bin";
    EXPECT_TRUE(QFileInfo::exists(backup)) << "the backup stays";
    shoot("left-job.png");

    // The job opened again: the measuring page asks to go on with the backup and names what cut it
    // off; the answer loads it with page 2's missing patches to measure.
    ASSERT_NO_FATAL_FAILURE(chooseJob());
    shoot("left-job-chosen.png");
    ASSERT_NO_FATAL_FAILURE(toMeasureTarget());
    // Nothing is connected: no remark about a connected instrument.
    EXPECT_TRUE(messages.filter("connected instrument").isEmpty()) << messages.join(" | ").toStdString();
    ASSERT_NE(measure, nullptr) << title().toStdString();
    ASSERT_TRUE(waitFor([&] { return resumeQuestions.size() == 1 && idle(); }, 60000)) << messages.join(" | ").toStdString();
    EXPECT_TRUE(resumeQuestions.first().contains("the connection to the instrument was lost")) << resumeQuestions.first().toStdString();
    ASSERT_NE(measure->chart, nullptr);
    const ZudiruvTarget& t = *measure->chart->record();
    int measured = 0;
    for (int row = 0; t.Row_Table && row < 20; ++row)
        for (int column = 0; column < 10; ++column)
            measured += t.Row_Table[row][column].Measured != 0;
    EXPECT_GE(measured, 110) << "page 1 and the lines of page 2 measured before the loss (the cut one cleared)";
    EXPECT_LT(measured, 200);
    EXPECT_EQ(measure->ui.tabWidgetMain->currentIndex(), 1) << "page 2 shown";
    shoot("resumed-from-backup.png");

    // Connected again, Start measures the rest of page 2.
    ASSERT_NO_FATAL_FAILURE(reconnect());
    if (title() != "Measure Target") {
        ASSERT_NO_FATAL_FAILURE(toMeasureTarget());
    }
    ASSERT_EQ(title(), "Measure Target");
    ASSERT_TRUE(waitFor([&] { return measure->ui.pushButtonStart->isEnabled(); }, 10000));
    shoot("resumed-reconnected.png");
    ASSERT_NO_FATAL_FAILURE(finishTheChart("resumed"));
    EXPECT_EQ(resumeQuestions.size(), 1);
}

namespace {

const Family t50Family{"t50", "Zudiruv T50 RT", "SN000001", "", {"firmware 360", "operator 1"}};
const Family pivraFamily{"pivra", "Zudiruv Pivra", "SN000001", "", {"operator 1", kSheetAlongY}};

std::string familyName(const ::testing::TestParamInfo<Family>& info)
{
    std::string name = info.param.persona;
    for (char& c : name)
        if (c == '-')
            c = '_';
    return name;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Families, ChartRoad,
    ::testing::Values(t50Family, Family{"qmx-pvq", "Zudiruv QMX Pvq", "SN000001", "MN006082", {}},
                      Family{"t40", "Zudiruv T40", "SN000001", "MN004019", {"operator 1", kSheetAlongY}}, pivraFamily),
    familyName);
INSTANTIATE_TEST_SUITE_P(Families, LostLinkRoad, ::testing::Values(t50Family, pivraFamily), familyName);

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    shotFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QDir().mkpath(shotFolder);
    return RUN_ALL_TESTS();
}
