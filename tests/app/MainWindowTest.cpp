// The main window as a whole: its pages and the leave protocol, the status poll beside a worker
// that talks to the instrument, cancelling a connection attempt, and what closing leaves behind.
#include "SavedJob.h"
#include "TestHome.h"

#include "chart/definition/Chart.h"
#include "chart/definition/ChartCollection.h"
#include "support/WebStub.h"
#include "web/SoapManager.h"
#include "foundation/ObjectRegistry.h"
#include "wizard/WizardHost.h"
#include "foundation/Constants.h"
#include "foundation/CopyWindow.h"
#include "foundation/GThread.h"
#include "foundation/InstrumentUse.h"
#include "foundation/LinkLoss.h"
#include "foundation/Logs.h"
#include "foundation/RecordText.h"
#include "foundation/PromptService.h"
#include "foundation/Settings.h"
#include "foundation/ShutdownSignals.h"
#include "tools/SettingsWizard.h"
#include "tools/ToolsWizard.h"
#include "foundation/Utils.h"
#include "foundation/WorkflowPage.h"
#include "jobs/GJobsMeasurementsManager.h"
#include "jobs/Job.h"
#include "mainwindow/GTCPDiscoverer.h"
#include "mainwindow/InstrumentConnection.h"
#include "mainwindow/MainWindowStartup.h"
#include "mainwindow/PlaceholderPage.h"
#include "mainwindow/Tessora.h"
#include "mainwindow/WorkflowPages.h"
#include "spot/GQualifyWizard.h"
#include "wizard/GBaseWizard.h"
#include "wizard/GNoxFoldersView.h"
#include "wizard/GStepJobList.h"
#include "wizard/JobListWizard.h"
#include "support/SessionEndChild.h"
#include "support/SimulatorFixture.h"

#include "kandrel/library.h"
#include "kandrel/link.h"
#include "kandrel/settings.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QElapsedTimer>
#include <QLabel>
#include <QMutexLocker>
#include <QNetworkProxy>
#include <QProcess>
#include <QThread>

#include <atomic>
#include <functional>
#include <thread>

namespace {

// A wizard page whose user answers No to leaving.
class StubbornPage : public WorkflowPage {
public:
    StubbornPage()
        : WorkflowPage(QStringLiteral("Stubborn"))
    {
    }
    bool leavePage(bool /*closing*/) override
    {
        ++asked;
        if (ask)
            return PromptService::ask({PromptService::Kind::Question, nullptr, QStringLiteral("Tessora"),
                       QStringLiteral("Are you sure you want to exit this job?"), QMessageBox::Yes | QMessageBox::No,
                       QMessageBox::No})
                == QMessageBox::Yes;
        return mayLeave;
    }
    bool mayLeave = false;
    // Asks the user (the question of a run's page) instead.
    bool ask = false;
    int asked = 0;
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A key of the settings file's [General] section as Python's configparser reads it.
QString iniValue(const char* key)
{
    QProcess python;
    python.start("/usr/bin/python3", {"-c",
        "import configparser,sys; c=configparser.ConfigParser(interpolation=None); c.optionxform=str; c.read(sys.argv[1]);"
        "print(c['General'].get(sys.argv[2], ''))",
        Utils::GetSettingsFilePath(), key});
    EXPECT_TRUE(python.waitForFinished(60000));
    QString value = QString::fromUtf8(python.readAllStandardOutput());
    if (value.endsWith('\n'))
        value.chop(1);
    return value;
}

// The label of every copy window shown while it lives.
class CopyWindowWatcher : public QObject {
public:
    CopyWindowWatcher() { qApp->installEventFilter(this); }
    ~CopyWindowWatcher() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* window = qobject_cast<CopyWindow*>(watched))
                labels << window->ui.labelCopyFiles->text();
        return false;
    }
    QStringList labels;
};

class MainWindowTest : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        PromptService::setAnswerer([this](const PromptService::Message& message) {
            prompts << message.text;
            return QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        window.reset();
        setWorkflowPageFactory(Constants::VltWizardKey, {});
        PromptService::setAnswerer({});
    }
    Tessora& open(const CommandLine& commandLine = {})
    {
        window = createMainWindow(commandLine);
        prepareMainWindowData(window.get());
        return *window;
    }
    // The window started with a simulator's TCP port on its command line.
    Tessora& openOnSimulator(int tcpPort)
    {
        CommandLine commandLine;
        commandLine.ipAddress = "127.0.0.1";
        commandLine.ipPort = QString::number(tcpPort);
        return open(commandLine);
    }

    std::unique_ptr<Tessora> window;
    QStringList prompts;
};

struct PageButton {
    QPushButton* MainWindowForm::*button;
    const QString* key;
    int jobKind;
};

const PageButton PageButtons[] = {
    {&MainWindowForm::buttonChartMeasurement, &Constants::ChartWizardKey, 3},
    {&MainWindowForm::buttonVeltane, &Constants::VltWizardKey, 4},
    {&MainWindowForm::buttonQualify, &Constants::QualifyWizardKey, 5},
    {&MainWindowForm::buttonSpotMeasurement, &Constants::SpotWizardKey, 2},
    {&MainWindowForm::buttonImageQuality, &Constants::PictalWizardKey, 7},
    {&MainWindowForm::buttonTools, &Constants::ToolsWizardKey, 0},
    {&MainWindowForm::buttonSettings, &Constants::SettingsWizardKey, 0},
};

} // namespace

TEST_F(MainWindowTest, EveryButtonOpensItsPageAndTheProgramQuitsFromEach)
{
    for (const PageButton& row : PageButtons) {
        Tessora& w = open();
        QPushButton* button = w.ui.*row.button;
        emit button->pressed();
        WorkflowPage* page = w.page(*row.key);
        ASSERT_NE(page, nullptr) << row.key->toStdString();
        EXPECT_EQ(w.ui.stackedWidget->currentWidget(), page);
        EXPECT_TRUE(button->isChecked());
        EXPECT_TRUE(page->isActive());
        EXPECT_EQ(w.currentJobKind(), row.jobKind);
        EXPECT_EQ(w.ui.labelWizardName->text(), page->title());
        // The workflows that start from a job list show it; the others are honest empty pages.
        if (row.jobKind == 2 || row.jobKind == 3 || row.jobKind == 4 || row.jobKind == 7) {
            auto* wizard = dynamic_cast<JobListWizard*>(page);
            ASSERT_NE(wizard, nullptr) << row.key->toStdString();
            ASSERT_NE(wizard->jobList(), nullptr);
            EXPECT_EQ(wizard->jobsManager().kind, row.jobKind);
        } else if (*row.key == Constants::QualifyWizardKey) {
            // The qualify page brings the service button into the header while it is shown.
            ASSERT_NE(dynamic_cast<GQualifyWizard*>(page), nullptr);
            EXPECT_FALSE(w.ui.buttonHLG->isHidden());
        } else if (*row.key == Constants::SettingsWizardKey) {
            EXPECT_NE(dynamic_cast<SettingsWizard*>(page), nullptr);
            EXPECT_FALSE(page->showsStepRow());
        } else if (*row.key == Constants::ToolsWizardKey) {
            EXPECT_NE(dynamic_cast<ToolsWizard*>(page), nullptr);
            EXPECT_FALSE(page->showsStepRow());
        } else {
            EXPECT_NE(dynamic_cast<PlaceholderPage*>(page), nullptr);
            EXPECT_NE(page->findChild<QLabel*>("placeholderTitle"), nullptr);
        }
        EXPECT_EQ(w.ui.widgetStepProgress->isHidden(), row.jobKind == 0);
        w.show();
        EXPECT_TRUE(w.close());
        EXPECT_FALSE(w.isVisible());
        window.reset();
    }
}

// While a run goes on no other workflow opens, the Qualify service's included.
TEST_F(MainWindowTest, ARunLocksEveryWorkflowButtonQualifyIncluded)
{
    Tessora& w = open();
    w.setWizardButtonsEnabled(false);
    for (QPushButton* b : {w.ui.buttonChartMeasurement, w.ui.buttonSpotMeasurement, w.ui.buttonQualify, w.ui.buttonTools})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    w.setWizardButtonsEnabled(true);
    for (QPushButton* b : {w.ui.buttonSpotMeasurement, w.ui.buttonQualify, w.ui.buttonTools})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
}

TEST_F(MainWindowTest, APageIsBuiltWhenFirstOpenedAndKeptAfter)
{
    Tessora& w = open();
    for (const PageButton& row : PageButtons)
        EXPECT_EQ(w.page(*row.key), nullptr) << row.key->toStdString();
    w.dataInitialized();
    // The first window shows the chart page and builds no other.
    WorkflowPage* chart = w.page(Constants::ChartWizardKey);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(w.ui.stackedWidget->currentWidget(), chart);
    EXPECT_EQ(w.page(Constants::VltWizardKey), nullptr);
    EXPECT_EQ(w.page(Constants::SettingsWizardKey), nullptr);
    emit w.ui.buttonSettings->pressed();
    WorkflowPage* settings = w.page(Constants::SettingsWizardKey);
    ASSERT_NE(settings, nullptr);
    emit w.ui.buttonChartMeasurement->pressed();
    emit w.ui.buttonSettings->pressed();
    EXPECT_EQ(w.page(Constants::SettingsWizardKey), settings);
    EXPECT_EQ(w.page(Constants::ChartWizardKey), chart);
}

TEST_F(MainWindowTest, TheWindowKeepsTheChartDefinitionsOfFourJobKinds)
{
    const QString targets = Utils::GetTargetsFolder(Utils::VltKind);
    QFile chart(targets + QStringLiteral("/VLT chart.xml"));
    ASSERT_TRUE(chart.open(QIODevice::WriteOnly));
    chart.write("<settings><patchesx>7</patchesx></settings>");
    chart.close();
    open();
    for (int kind : {3, 4, 7, 8})
        ASSERT_NE(chartCollectionOfKind(kind), nullptr) << kind;
    // Output control holds the user's chart beside the charts the program ships for it, loaded at once.
    ChartCollection* vlt = chartCollectionOfKind(4);
    int usersCharts = 0;
    for (int i = 0; i < vlt->count(); ++i)
        usersCharts += vlt->chartAt(i)->patchesx == 7;
    EXPECT_EQ(usersCharts, 1) << "loaded at once";
    // The chart kind holds only the charts the program ships, never the other kind's chart; a first
    // start has every one of them listed (written before the collections were read).
    const QStringList shipped = QDir(QStringLiteral(":/ShippedCharts/Targets")).entryList({QStringLiteral("*.xml")}, QDir::Files);
    ASSERT_FALSE(shipped.isEmpty());
    EXPECT_EQ(chartCollectionOfKind(3)->count(), shipped.size());
    for (int i = 0; i < chartCollectionOfKind(3)->count(); ++i)
        EXPECT_NE(chartCollectionOfKind(3)->chartAt(i)->patchesx, 7) << i;
    window.reset();
    for (int kind : {3, 4, 7, 8})
        EXPECT_EQ(chartCollectionOfKind(kind), nullptr) << kind;
}

TEST_F(MainWindowTest, APageThatRefusesLeavingKeepsTheUserThere)
{
    StubbornPage* stubborn = nullptr;
    setWorkflowPageFactory(Constants::VltWizardKey, [&stubborn](Tessora*) { return stubborn = new StubbornPage; });
    Tessora& w = open();
    emit w.ui.buttonVeltane->pressed();
    ASSERT_NE(stubborn, nullptr);
    ASSERT_EQ(w.ui.stackedWidget->currentWidget(), stubborn);

    for (QPushButton* other : {w.ui.buttonChartMeasurement, w.ui.buttonTools, w.ui.buttonSettings}) {
        emit other->pressed();
        other->click(); // the release of the press must not check it either
        QCoreApplication::processEvents();
        EXPECT_EQ(w.ui.stackedWidget->currentWidget(), stubborn);
        EXPECT_TRUE(w.ui.buttonVeltane->isChecked());
        EXPECT_FALSE(other->isChecked()) << other->objectName().toStdString();
        EXPECT_EQ(w.currentJobKind(), 4);
    }
    // Pressing the button of the page on show asks nothing.
    const int asked = stubborn->asked;
    emit w.ui.buttonVeltane->pressed();
    EXPECT_EQ(stubborn->asked, asked);

    w.show();
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    stubborn->mayLeave = true;
    EXPECT_TRUE(w.close());
}

// The process of the test below: a page that asks before it lets the window close; the question
// stays open, a modal box, until the session ends.
TEST_F(MainWindowTest, AsksOnQuitUntilTheSessionEnds)
{
    const QString marker = qEnvironmentVariable(tessora::test::SessionEndMarker);
    if (marker.isEmpty())
        GTEST_SKIP() << "started by TheSessionsEndQuitsWithZeroWhileAQuestionIsOpen";
    quitOnTerminationSignals();
    StubbornPage* asking = nullptr;
    setWorkflowPageFactory(Constants::VltWizardKey, [&asking](Tessora*) { return asking = new StubbornPage; });
    Tessora& w = open();
    setTerminationHandler([&w](int signal) { w.endSession(signal); });
    PromptService::setAnswerer([&](const PromptService::Message& m) {
        QMessageBox box(QMessageBox::Question, m.title, m.text, m.buttons);
        QTimer::singleShot(0, &box, [&] {
            QFile open(marker);
            EXPECT_TRUE(open.open(QIODevice::WriteOnly));
        });
        return static_cast<QMessageBox::StandardButton>(box.exec());
    });
    emit w.ui.buttonVeltane->pressed();
    ASSERT_NE(asking, nullptr);
    asking->ask = true;
    w.show();
    QTimer::singleShot(0, &w, [&w] { w.close(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    setTerminationHandler({});
}

// A desktop session that ends sends SIGTERM, also while the program asks before quitting: the
// question closes unanswered and the program ends with 0 instead of asking again.
TEST_F(MainWindowTest, TheSessionsEndQuitsWithZeroWhileAQuestionIsOpen)
{
    QProcess child;
    ASSERT_TRUE(tessora::test::startChildUntilMarked(
        child, QStringLiteral("MainWindowTest.AsksOnQuitUntilTheSessionEnds"), home.path() + QStringLiteral("/asking")))
        << "the question never showed";
    ASSERT_TRUE(tessora::test::terminateChild(child)) << "SIGTERM ignored";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
}

TEST_F(MainWindowTest, TheDataFolderIsOutdatedBelowTheProgramsVersion)
{
    for (auto [stored, outdated] : {std::pair{"", true}, {"4.7.18", true}, {"4.7.19", false}, {"4.7.20", false},
                                    {"4.6.99", true}, {"5.0.0", false}}) {
        Settings::setValue(Settings::AppDataVersion, QString::fromLatin1(stored));
        EXPECT_EQ(Tessora::isDataFolderOutdated(), outdated) << stored;
    }
}

TEST_F(MainWindowTest, AMoveIntoItselfIsRefusedAndThePathStays)
{
    const QString data = Utils::GetDataFolder();
    QDir().mkpath(data);
    Settings::setValue(Settings::AppDataPath, data);
    Settings::setValue(Settings::AppDataPathChange, data + "/inner");
    Settings::setValue(Settings::AppDataMoveContent, true);
    open();
    EXPECT_EQ(Settings::value(Settings::AppDataPath).toString(), data);
    EXPECT_TRUE(Settings::value(Settings::AppDataPathChange).toString().isEmpty());
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts.first().contains("cannot be moved into itself"));
    EXPECT_FALSE(QDir(data + "/inner").exists()) << "nothing copied";
    EXPECT_EQ(iniValue("AppDataPath"), data);
}

TEST_F(MainWindowTest, TheStartUpMoveShowsItsWindowAndUsesTheNewFolderOnlyAfterACompleteCopy)
{
    // The data folder is the base folder, which holds the settings file: that one stays.
    const QString data = Utils::GetDataFolder();
    writeFile(data + "/Chart/Template/Press.xml", "<job/>");
    const QString moved = home.path() + "/Moved data";
    Settings::setValue(Settings::AppDataPathChange, moved);
    Settings::setValue(Settings::AppDataMoveContent, true);
    CopyWindowWatcher watcher;
    open();
    EXPECT_EQ(watcher.labels, QStringList{"Moving files..."});
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('\n').toStdString();
    EXPECT_EQ(iniValue("AppDataPath"), moved);
    EXPECT_EQ(iniValue("AppDataPathChange"), "");
    EXPECT_TRUE(QFile::exists(moved + "/Chart/Template/Press.xml"));
    EXPECT_FALSE(QFile::exists(data + "/Chart/Template/Press.xml"));
    EXPECT_TRUE(QFile::exists(Utils::GetSettingsFilePath()));
    EXPECT_FALSE(QFile::exists(moved + "/" + QFileInfo(Utils::GetSettingsFilePath()).fileName()));
    QString messages;
    for (const QFileInfo& log : QDir(moved + "/Log").entryInfoList({"* MessageLog.txt"}))
        messages += QString::fromLatin1(readFile(log.filePath()));
    EXPECT_TRUE(messages.contains("Moving files: " + data + " -> " + moved)) << messages.toStdString();
}

TEST_F(MainWindowTest, AFailedMoveKeepsTheOldFolderAndDropsTheRequest)
{
    const QString data = home.path() + "/data";
    writeFile(data + "/a.txt", "mine");
    const QString moved = home.path() + "/moved";
    writeFile(moved + "/a.txt", "protected");
    QFile::setPermissions(moved + "/a.txt", QFileDevice::ReadOwner);
    Settings::setValue(Settings::AppDataPath, data);
    Settings::setValue(Settings::AppDataPathChange, moved);
    Settings::setValue(Settings::AppDataMoveContent, true);
    open();
    EXPECT_EQ(prompts, QStringList{QString("An error occurred while copying the files from \"%1\" to \"%2\".").arg(data, moved)});
    EXPECT_EQ(iniValue("AppDataPath"), data);
    EXPECT_EQ(iniValue("AppDataPathChange"), "");
    EXPECT_EQ(readFile(data + "/a.txt"), "mine");
}

TEST_F(MainWindowTest, CommandLineConnectionValuesReachTheWindow)
{
    CommandLine commandLine;
    commandLine.ipAddress = "127.0.0.1";
    commandLine.ipPort = "9761";
    commandLine.port = "";
    Tessora& w = open(commandLine);
    EXPECT_EQ(w.commandLine().ipAddress, "127.0.0.1");
    EXPECT_EQ(w.commandLine().ipPort, "9761");
    EXPECT_FALSE(w.commandLineRun());
    ASSERT_NE(currentInstrumentConnection, nullptr);
    EXPECT_EQ(currentInstrumentConnection->thread(), w.thread());
}

namespace {

// A worker that talks to the instrument for a while, as a measuring thread does.
class QueryThread : public GThread {
public:
    void run() override
    {
        QElapsedTimer timer;
        timer.start();
        while (!stop && timer.elapsed() < runMs) {
            ++asked;
            // The serial number query is answered with one line and no "OK".
            if (Zudiruv_SendString("GSN\r") == 0 || Zudiruv_WaitFor(3, 0) != 100
                || !QString::fromLatin1(Zudiruv_Get_s_RxBuffer()).contains(QLatin1String(expected)))
                ++lost;
        }
    }
    int runMs = 60000;
    std::atomic<bool> stop{false};
    const char* expected = "";
    std::atomic<int> asked{0};
    std::atomic<int> lost{0};
};

} // namespace

TEST_F(MainWindowTest, TheStatusPollLeavesAWorkingWorkerAloneAndTheDeviceOpen)
{
    tessora::test::SimulatorProcess sim("qmx");
    ASSERT_TRUE(sim.Started());
    Tessora& w = openOnSimulator(sim.tcpPort);
    startInstrumentConnection(false);
    ASSERT_TRUE(waitFor([&] { return currentInstrumentConnection->connected && w.statusTimer().isActive(); }, 30000));
    EXPECT_EQ(w.statusTimer().interval(), 1500);

    QueryThread worker;
    worker.expected = "SN000001";
    const int pollsBefore = InstrumentUse::pollsRun();
    const int skippedBefore = InstrumentUse::pollsSkipped();
    worker.start();
    // The worker runs until the poll has fired twice, on a loaded machine too.
    const bool skippedTwice = waitFor([&] { return InstrumentUse::pollsSkipped() - skippedBefore >= 2; }, 30000);
    worker.stop = true;
    ASSERT_TRUE(waitFor([&] { return worker.isFinished(); }, 20000)) << worker.asked << " asked, " << worker.lost << " lost; " << [&] {
        std::string all;
        for (const auto& e : sim.Transcript()) {
            for (const auto& f : e)
                all += f + "|";
            all += "\n";
        }
        return all;
    }();
    EXPECT_GT(worker.asked, 10);
    EXPECT_EQ(worker.lost, 0);
    // The timer fired while the worker ran, and every such tick left the link alone.
    EXPECT_TRUE(skippedTwice);
    EXPECT_LE(InstrumentUse::pollsRun() - pollsBefore, 1); // at most one tick just before the start
    EXPECT_TRUE(currentInstrumentConnection->connected);
    EXPECT_TRUE(w.statusTimer().isActive());
    // The simulator heard the worker's commands whole: no poll byte crept into one.
    for (const std::string& command : sim.Commands())
        EXPECT_TRUE(command.find("GSN") == std::string::npos || command == "GSN\\r") << command;
    // After the worker the poll runs again and finds the link alive.
    const int pollsAfter = InstrumentUse::pollsRun();
    EXPECT_TRUE(waitFor([&] { return InstrumentUse::pollsRun() > pollsAfter; }, 20000));
    EXPECT_TRUE(currentInstrumentConnection->connected);
}

// A library warning that is no failed exchange, relayed while failed exchanges wait for the status
// check, is a consequence of the link's trouble: no box of its own. The check then says once that the
// link was lost, or shows every held message in one box when the link proves alive. A warning alone
// is shown at once.
TEST_F(MainWindowTest, ALibraryWarningAfterFailedExchangesWaitsForTheStatusCheck)
{
    const QByteArray failed = "0x1201 Error: No answer.";
    const QByteArray consequence = "0x1101 Error: File not found.";
    for (const bool lost : {false, true}) {
        auto sim = std::make_unique<tessora::test::SimulatorProcess>("qmx");
        ASSERT_TRUE(sim->Started());
        Tessora& w = openOnSimulator(sim->tcpPort);
        startInstrumentConnection(false);
        ASSERT_TRUE(waitFor([&] { return currentInstrumentConnection->connected && w.statusTimer().isActive(); }, 30000));
        prompts.clear();
        LinkLoss::takeHeld();
        w.displayZudiruvWarningBox(consequence.constData(), nullptr);
        EXPECT_EQ(prompts, QStringList{QString::fromLatin1(consequence)}) << "alone, lost " << lost;
        prompts.clear();
        // The poll holds off while a worker would run: the two messages come in before the check.
        {
            InstrumentUse worker;
            w.displayZudiruvWarningBox(failed.constData(), nullptr);
            w.displayZudiruvWarningBox(consequence.constData(), nullptr);
            EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
            if (lost) {
                sim.reset();
                // As the worker's next command would, the link is met closed.
                ASSERT_TRUE(waitFor([] { return Zudiruv_TcpSocketWrite(" ", 1) == 0; }, 30000));
            }
        }
        ASSERT_TRUE(waitFor([&] { return !prompts.isEmpty(); }, 60000)) << "lost " << lost;
        if (lost) {
            EXPECT_EQ(prompts, QStringList{LinkLoss::lostMessage()});
            EXPECT_FALSE(currentInstrumentConnection->connected);
        } else {
            EXPECT_EQ(prompts, QStringList{QString::fromLatin1(failed + "\n" + consequence)});
            EXPECT_TRUE(currentInstrumentConnection->connected);
        }
        window.reset();
    }
}

// One-click identification is offered where the camera can read a target: a pvq unit whose
// device library says it has the camera and the sensing unit that holds it.
TEST_F(MainWindowTest, OneClickIsOfferedOnlyWhereTheCameraCanIdentifyATarget)
{
    const struct {
        const char* persona;
        bool offered;
    } cases[] = {{"qmx-pvq", true}, {"qmx-pvq-nosensing", false}, {"qmx", false}};
    for (const auto& c : cases) {
        tessora::test::SimulatorProcess sim(c.persona);
        ASSERT_TRUE(sim.Started()) << c.persona;
        Tessora& w = openOnSimulator(sim.tcpPort);
        startInstrumentConnection(false);
        ASSERT_TRUE(waitFor([&] { return currentInstrumentConnection && currentInstrumentConnection->connected
                                         && w.statusTimer().isActive(); }, 60000)) << c.persona << ": " << prompts.join('|').toStdString();
        EXPECT_EQ(!w.ui.buttonOneClick->isHidden(), c.offered) << c.persona;
        window.reset(); // before its unit goes
    }
}

// A connection attempt whose set-up failed after the link's first failed exchange (held back while
// the attempt counted as connected) has said so itself: the status check finds no link to call lost.
TEST_F(MainWindowTest, AFailedConnectionAttemptIsNotReportedAsALostLinkAfterwards)
{
    Tessora& w = open();
    ASSERT_NE(currentInstrumentConnection, nullptr);
    ASSERT_FALSE(currentInstrumentConnection->connected);
    prompts.clear();
    LinkLoss::hold(QStringLiteral("0x1203 Error: Command failed: S1\r.\n"));
    w.statusTimer().start(10);
    ASSERT_TRUE(waitFor([&] { return !w.statusTimer().isActive(); }, 20000));
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('\n').toStdString();
    EXPECT_FALSE(LinkLoss::holding());
}

TEST_F(MainWindowTest, CancellingAConnectionAttemptReturnsWithinASecond)
{
    tessora::test::SimulatorProcess sim("t100");
    ASSERT_TRUE(sim.Started());
    Tessora& w = openOnSimulator(sim.tcpPort);
    (void)w;
    // Every reply comes late: the attempt hangs in the identification.
    sim.Inject("delay", 50, 20000);
    startInstrumentConnection(false);
    ASSERT_TRUE(sim.WaitForTranscript([](const auto& entries) {
        for (const auto& e : entries)
            if (!e.empty() && e[0] == "cmd")
                return true;
        return false;
    }, 10000));
    QElapsedTimer cancelTime;
    cancelTime.start();
    std::thread canceller([] { cancelInstrumentConnection(); });
    canceller.join();
    // Far inside the reply's delay, which a cancel that waited for the attempt would sit out; the
    // margin is for a loaded machine.
    EXPECT_LT(cancelTime.elapsed(), 5000);
    EXPECT_EQ(currentInstrumentConnection->connectThread, nullptr);
    EXPECT_FALSE(currentInstrumentConnection->connected);
}

namespace {

struct CommandLineJobCase {
    const char* file;    // written under the test home; empty: not written
    const char* content; // job file text; "kind:<n>" saves a job of that kind
    bool folder;         // the path names a folder
    int exitCode;        // -1: the run goes on
    int jobKind;
    const char* prompt;
    const char* logName = ""; // the job's Log_File_Name
};

const char* const InvalidFormatLine = "ERROR\tThe job passed as parameter has an invalid format.";

class CommandLineJobTest : public MainWindowTest, public ::testing::WithParamInterface<CommandLineJobCase> {};

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST_P(CommandLineJobTest, OpensTheJobsWorkflowOrEndsWithOne)
{
    const CommandLineJobCase& c = GetParam();
    // As main() does before the window: the job reader's target keys need the initialised library.
    Zudiruv_InitLibrary_d(1);
    const QString path = home.path() + "/" + c.file;
    if (c.folder) {
        QDir().mkpath(path);
    } else if (QByteArray(c.content).startsWith("kind:")) {
        const QString logLine = *c.logName ? QStringLiteral("Log_File_Name=") + c.logName : QString();
        ASSERT_NO_FATAL_FAILURE(saveJob(path, QByteArray(c.content).mid(5).toInt(), logLine));
    } else if (*c.content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
    }
    // A job of the kind's own folder, which a command-line run does not list.
    const int kind = c.jobKind ? c.jobKind : 3;
    ASSERT_NO_FATAL_FAILURE(saveJob(Utils::GetTemplateFolder(kind) + "/Other job.xml", kind));
    const QByteArray jobBefore = fileBytes(path);

    CommandLine commandLine;
    commandLine.jobFile = path;
    Tessora& w = open(commandLine);
    int exitCode = -1;
    testing::internal::CaptureStdout();
    if (c.exitCode == -1) {
        w.dataInitialized();
    } else {
        // The failure ends the event loop: run one, bounded, for it to end.
        QTimer::singleShot(0, &w, [&w] { w.dataInitialized(); });
        QTimer::singleShot(5000, &w, [] { QCoreApplication::exit(-2); });
        exitCode = QCoreApplication::exec();
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(exitCode, c.exitCode);
    if (*c.prompt) {
        EXPECT_TRUE(prompts.contains(c.prompt)) << prompts.join('|').toStdString();
    }
    // The line for the caller comes with every job that does not load or run, never with a
    // workflow the command line cannot run.
    const bool failedJob = c.exitCode == 1 && QString(c.prompt) != "Invalid job type!";
    EXPECT_EQ(out, failedJob ? InvalidFormatLine : "");
    EXPECT_EQ(fileBytes(path), jobBefore) << "the job file stays as it was";
    if (c.exitCode == -1) {
        EXPECT_EQ(w.currentJobKind(), c.jobKind);
        EXPECT_EQ(w.commandLineJobKind(), c.jobKind);
        EXPECT_TRUE(w.isVisible());
        // The workflow lists the given job alone.
        auto* wizard = dynamic_cast<JobListWizard*>(w.activeWizard());
        ASSERT_NE(wizard, nullptr);
        EXPECT_EQ(wizard->jobsManager().jobs.keys(), QStringList{QFileInfo(path).completeBaseName()});
        EXPECT_TRUE(wizard->jobsManager().commandLineRun);
        EXPECT_FALSE(wizard->jobsManager().givenMeasurement);
        EXPECT_TRUE(measurementLogActive());
        EXPECT_EQ(measurementLogPath(), Utils::GetDataFolder() + "/" + (*c.logName ? c.logName : "Quenvari Tessora.log"));
    } else {
        EXPECT_FALSE(measurementLogActive());
        // Nothing written beside or above the data folder.
        EXPECT_FALSE(QFileInfo::exists(Utils::GetDataFolder() + "/../x"));
    }
    deactivateMeasurementLog();
}

INSTANTIATE_TEST_SUITE_P(Jobs, CommandLineJobTest, ::testing::Values(
    CommandLineJobCase{"chart.xml", "kind:3", false, -1, 3, ""},
    CommandLineJobCase{"spot.xml", "kind:2", false, -1, 2, ""},
    CommandLineJobCase{"control.xml", "kind:4", false, -1, 4, ""},
    CommandLineJobCase{"logged.xml", "kind:3", false, -1, 3, "", "press.log"},
    CommandLineJobCase{"missing.xml", "", false, 1, 0,
        "The job passed as parameter does not exists.\nIf the file path contains spaces enclose it between quotes."},
    CommandLineJobCase{"folder.xml", "", true, 1, 0,
        "The job passed as parameter does not exists.\nIf the file path contains spaces enclose it between quotes."},
    CommandLineJobCase{"broken.xml", "<Job", false, 1, 0, "The job passed as parameter has an invalid format."},
    CommandLineJobCase{"outside.xml", "kind:3", false, 1, 0, "The job passed as parameter has an invalid format.", "../x"},
    CommandLineJobCase{"absolute.xml", "kind:3", false, 1, 0, "The job passed as parameter has an invalid format.", "/tmp/x"},
    CommandLineJobCase{"qualify.xml", "kind:5", false, 1, 0, "Invalid job type!"},
    CommandLineJobCase{"pictal.xml", "kind:7", false, 1, 0, "Invalid job type!"}));

// An output-control job given with its measurement evaluates that file: the list holds the job
// alone, with the measurements beside the file, and the output is the file's path without ".cxf".
TEST_F(MainWindowTest, AnOutputControlJobWithItsMeasurementFileEvaluatesThatFile)
{
    const QString jobPath = home.path() + "/press.xml";
    ASSERT_NO_FATAL_FAILURE(saveJob(jobPath, 4));
    ASSERT_NO_FATAL_FAILURE(saveJob(Utils::GetTemplateFolder(4) + "/Other job.xml", 4));
    const QByteArray jobBefore = fileBytes(jobPath);
    const QString folder = home.path() + "/x.cxfdata/Measurements";
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile measurement(folder + "/a.cxf");
    ASSERT_TRUE(measurement.open(QIODevice::WriteOnly));
    measurement.close();

    CommandLine commandLine;
    commandLine.jobFile = jobPath;
    commandLine.measurementFile = folder + "/a.cxf";
    Tessora& w = open(commandLine);
    w.dataInitialized();
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
    auto* wizard = dynamic_cast<JobListWizard*>(w.activeWizard());
    ASSERT_NE(wizard, nullptr);
    GJobsMeasurementsManager& manager = wizard->jobsManager();
    ASSERT_EQ(manager.jobs.keys(), QStringList{"press"});
    EXPECT_TRUE(manager.givenMeasurement);
    EXPECT_TRUE(manager.commandLineRun);
    const ZudiruvTarget* target = manager.jobs.value("press")->target;
    ASSERT_NE(target, nullptr);
    // Only the last ".cxf" goes: the folder keeps its name.
    EXPECT_EQ(Utils::ReadRecordText(target->Output_File_Name), folder + "/a");
    EXPECT_EQ(Utils::ReadRecordText(target->Output_File_Name_Ext), "txt");
    EXPECT_EQ(manager.measurementsFolderPath, folder);
    EXPECT_FALSE(manager.measurementsModel.findItems("a").isEmpty()) << "the measurements beside the file are listed";
    EXPECT_EQ(fileBytes(jobPath), jobBefore);
    deactivateMeasurementLog();
}

TEST_F(MainWindowTest, ClosingTheDiscoveryDialogEndsARunningDiscoveryWithinASecond)
{
    GTCPDiscoverer dialog;
    QElapsedTimer elapsed;
    dialog.SendDatagram();
    ASSERT_TRUE(waitFor([&] { return !dialog.ui.cancelButton->isEnabled(); }, 20000)) << "the discovery runs";
    EXPECT_TRUE(dialog.ui.progressBar->isVisibleTo(&dialog));
    elapsed.start();
    dialog.close();
    // Far inside the discovery's fifteen seconds; the margin is for a loaded machine.
    EXPECT_LT(elapsed.elapsed(), 5000);
    ASSERT_TRUE(waitFor([&] { return dialog.ui.cancelButton->isEnabled(); }, 20000));
    EXPECT_FALSE(dialog.ui.progressBar->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.ui.infoLabel->text().startsWith("No instrument was found on the network.")) << "an empty search says so";

    // Rows come from the thread; a click takes the address of its row.
    dialog.addInstrument("192.168.1.20", "qmx-lab");
    dialog.addInstrument("", "nameless");
    dialog.ui.okButton->setEnabled(false);
    dialog.IPClicked(dialog.ui.messages->model()->index(1, 1));
    EXPECT_TRUE(dialog.selectedIp.isEmpty());
    EXPECT_FALSE(dialog.ui.okButton->isEnabled());
    dialog.IPClicked(dialog.ui.messages->model()->index(0, 1));
    EXPECT_EQ(dialog.selectedIp, "192.168.1.20");
    EXPECT_TRUE(dialog.ui.okButton->isEnabled());
}

TEST_F(MainWindowTest, InstrumentLogActionsFollowTheUnitAndAskBeforeDeleting)
{
    Tessora& w = open();
    w.DisplayDeviceDebugWidgets(true, false, true, false);
    EXPECT_FALSE(w.ui.labelStatusDeviceDebugMode->isVisibleTo(&w)) << "no enable/disable: no debug label";
    EXPECT_FALSE(w.ui.actionDisable_Device_Debugging->isVisible());
    EXPECT_TRUE(w.ui.actionDownload_logfiles->isVisible());
    w.DisplayDeviceDebugWidgets(true, true, false, true);
    EXPECT_TRUE(w.ui.labelStatusDeviceDebugMode->isVisibleTo(&w));
    EXPECT_TRUE(w.ui.actionDisable_Device_Debugging->isVisible());
    EXPECT_FALSE(w.ui.actionEnable_device_debugging->isVisible());

    QMessageBox::StandardButton answer = QMessageBox::No;
    PromptService::setAnswerer([&](const PromptService::Message& m) {
        prompts << m.text;
        return answer;
    });
    w.onActionDeleteLogfiles();
    EXPECT_EQ(prompts, QStringList{"Do you really want to delete current logfiles inside instrument?"});
    prompts.clear();
    answer = QMessageBox::Yes;
    w.onActionDeleteLogfiles(); // no instrument answers
    EXPECT_EQ(prompts.value(1), "Delete current logfiles inside instrument failed.");

    // The download reports what the worker found, and the action is offered again.
    prompts.clear();
    answer = QMessageBox::Ok;
    w.DisplayDeviceDebugWidgets(false, true, true, true); // a hidden action also reads as disabled
    w.onActionDownloadLogfiles();
    ASSERT_TRUE(waitFor([&] { return !prompts.isEmpty(); }, 20000));
    EXPECT_EQ(prompts, QStringList{"No logfiles available for download. Please restart the instrument."});
    EXPECT_TRUE(w.ui.actionDownload_logfiles->isEnabled());
    EXPECT_EQ(Zudiruv_Get_s_bCancel(), 0);
}

// The window owns one colour-QC client for the run, in a thread of its own, with the account of the
// settings; the password comes from the keyring and never from, or into, the settings file. With no
// confirmed account the status label stays "Disconnected", so the chart wizard hides its upload panel.
// The service here fails every call.
TEST_F(MainWindowTest, OwnsTheColourQcClientInItsOwnThreadWithoutAPasswordInTheSettingsFile)
{
    tessora::test::WebStub failing;
    ASSERT_TRUE(failing.started());
    failing.script({QJsonObject{{"status", 500}}});
    Settings::setValue(Settings::WebExtraCaCertificates, failing.caFile());
    Settings::setValue(Settings::UseCloudConnection, true);
    Settings::setValue(Settings::SoapAccount, QStringLiteral("press-room"));
    Settings::setValue(Settings::SoapUrl, failing.baseUrl() + QStringLiteral("/service"));
    Tessora& w = open();
    WizardHost* host = registeredObject<WizardHost>(QStringLiteral("WizardHost"));
    ASSERT_NE(host, nullptr);
    auto* client = qobject_cast<SoapManager*>(host->colourQcClient());
    ASSERT_EQ(client, w.cloudClient());
    ASSERT_NE(client, nullptr);
    EXPECT_NE(client->thread(), QThread::currentThread());
    EXPECT_TRUE(w.cloudThread().isRunning());
    {
        QMutexLocker locker(&client->mutex);
        EXPECT_EQ(client->account, QStringLiteral("press-room"));
    }
    // With an endpoint stored, the start-up sign-in asks for the allowance there at once.
    ASSERT_TRUE(waitFor([&] { return failing.requests().size() == 1; }, 20000));
    EXPECT_EQ(failing.requests().at(0).value("path").toString(), "/service");
    EXPECT_TRUE(failing.requests().at(0).value("body").toString().contains("<GetSubscriptionInfo"));
    // The failed call leaves the status as it was and forgets the endpoint.
    ASSERT_TRUE(waitFor([&] {
        QMutexLocker locker(&client->mutex);
        return client->url.isEmpty();
    }, 20000));
    EXPECT_EQ(host->cloudStatusText(), QStringLiteral("Disconnected"));

    // Asked from the GUI thread as the file-settings page asks it: with no endpoint left and no
    // service configured, the list fails at once.
    client->prepareRequest();
    QMetaObject::invokeMethod(client, "getTrackList", Qt::QueuedConnection);
    ASSERT_TRUE(client->waitForAnswer(20000));
    {
        QMutexLocker locker(&client->mutex);
        EXPECT_EQ(client->errorText, SoapManager::notConfiguredText());
    }
    QFile ini(Utils::GetSettingsFilePath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains("Password"));
    window.reset();
}

// A unit's mirror folder is removed from every built workflow once the user agrees, and from none
// when they do not; the local list never closes.
TEST_F(MainWindowTest, ClosingAUnitTabAsksOnceAndRemovesTheUnitFromEveryBuiltWorkflow)
{
    for (int kind : {Utils::ChartKind, Utils::VltKind})
        QDir().mkpath(Utils::GetJobTypeFolder(kind) + QStringLiteral("/Zudiruvnox-S1/Template"));
    QMessageBox::StandardButton answer = QMessageBox::No;
    PromptService::setAnswerer([&](const PromptService::Message& message) {
        prompts << message.text;
        return answer;
    });
    Tessora& w = open();
    w.dataInitialized();
    emit w.ui.buttonVeltane->pressed();
    emit w.ui.buttonChartMeasurement->pressed();
    auto* chart = qobject_cast<GBaseWizard*>(w.page(Constants::ChartWizardKey));
    ASSERT_NE(chart, nullptr);
    auto* view = dynamic_cast<GNoxFoldersView*>(chart->stepAt(0));
    ASSERT_NE(view, nullptr);
    QTabWidget* tabs = view->tabWidget();
    EXPECT_TRUE(tabs->tabsClosable());
    const int unit = tabs->indexOf(view->unitTabs.value(QStringLiteral("Zudiruvnox-S1")));
    ASSERT_GT(unit, 0);
    // The close buttons sit left of the names, by the page's own tab style; the local list shows none.
    const QTabBar* bar = tabs->tabBar();
    for (int index : {0, unit})
        EXPECT_EQ(bar->tabButton(index, QTabBar::RightSide), nullptr) << index;
    ASSERT_NE(bar->tabButton(unit, QTabBar::LeftSide), nullptr);
    EXPECT_FALSE(bar->tabButton(unit, QTabBar::LeftSide)->isHidden());
    const QWidget* localButton = bar->tabButton(0, QTabBar::LeftSide);
    EXPECT_TRUE(!localButton || localButton->isHidden());

    emit tabs->tabCloseRequested(unit);
    EXPECT_EQ(prompts, QStringList{QStringLiteral(
                           "Do you really want to delete the Zudiruvnox with serial number S1 from this computer?")});
    EXPECT_TRUE(QFileInfo(Utils::GetJobTypeFolder(Utils::ChartKind) + QStringLiteral("/Zudiruvnox-S1")).isDir());

    answer = QMessageBox::Yes;
    emit tabs->tabCloseRequested(unit);
    for (int kind : {Utils::ChartKind, Utils::VltKind})
        EXPECT_FALSE(QFileInfo::exists(Utils::GetJobTypeFolder(kind) + QStringLiteral("/Zudiruvnox-S1"))) << kind;
    EXPECT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Local (Zudiruv QMX, Pivra)"));
}

// The first window reads the chart job folder once, in the folders view's local list: a job whose
// name is longer than any job holds is met (and logged) once, the readable job is listed, and the
// unit's mirror folder keeps its tab.
TEST_F(MainWindowTest, TheFirstWindowReadsTheJobFolderOnceAndKeepsTheUnitTabs)
{
    const QString folder = Utils::GetTemplateFolder(Utils::ChartKind);
    ASSERT_NO_FATAL_FAILURE(saveJob(folder + QStringLiteral("/Readable job.xml"), Utils::ChartKind));
    ASSERT_TRUE(QDir().mkpath(Utils::GetJobTypeFolder(Utils::ChartKind) + QStringLiteral("/Zudiruvnox-S1/Template")));
    QFile huge(folder + QStringLiteral("/Huge name.xml"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    huge.write("<?xml version=\"1.0\"?><Job><Type>eChartJob</Type><JobName>" + QByteArray(200 * 1024, 'N')
               + "</JobName></Job>");
    huge.close();

    Tessora& w = open();
    w.dataInitialized();
    auto* chart = dynamic_cast<JobListWizard*>(w.page(Constants::ChartWizardKey));
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->jobsManager().jobs.contains(QStringLiteral("Readable job")));
    const auto* view = dynamic_cast<GNoxFoldersView*>(chart->stepAt(0));
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view->unitTabs.value(QStringLiteral("Zudiruvnox-S1")), nullptr);
    QFile log(Utils::GetDataFolder() + QStringLiteral("/Log/") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
              + QStringLiteral(" ErrorLog.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll().count(huge.fileName().toUtf8() + " holds a value longer than any job holds."), 1);
}

TEST_F(MainWindowTest, AMissingOperatingManualIsSaidNotSilent)
{
    Tessora& w = open();
    w.ui.actionOperating_Manual->trigger();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts.first().startsWith("The operating manual could not be opened:\n")) << prompts.first().toStdString();
    EXPECT_TRUE(prompts.first().endsWith("/Tessora_e_v13 Screen.pdf"));
}

namespace {

QMutex debugLinesLock;
QStringList debugLines;

void keepDebugLine(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtDebugMsg)
        return;
    QMutexLocker locked(&debugLinesLock);
    debugLines << text;
}

} // namespace

// The start lists the system's proxies to the debug output, makes the first the application's
// proxy, and tells the device library to use no serial driver. A session takes the proxy once its
// window has been painted (its first page makes no request), a command-line run as its window is made.
TEST_F(MainWindowTest, TheStartTakesTheSystemsProxyAndNoSerialDriver)
{
    const struct {
        bool commandLineRun;
        const char* httpProxy; // empty: none set
        QNetworkProxy::ProxyType type;
        const char* host;
        quint16 port;
        const char* firstLine;
    } cases[] = {
        {false, "http://proxy.example:3128", QNetworkProxy::HttpProxy, "proxy.example", 3128, "Proxy type 3 - proxy.example"},
        {false, "", QNetworkProxy::NoProxy, "", 0, "Proxy type 2 - "},
        {true, "http://proxy.example:3128", QNetworkProxy::HttpProxy, "proxy.example", 3128, "Proxy type 3 - proxy.example"},
        {true, "", QNetworkProxy::NoProxy, "", 0, "Proxy type 2 - "},
    };
    const auto proxyLines = [] {
        QStringList lines;
        QMutexLocker locked(&debugLinesLock);
        for (const QString& line : std::as_const(debugLines))
            if (line.startsWith(QStringLiteral("Proxy type ")))
                lines << line;
        return lines;
    };
    const QNetworkProxy untouched(QNetworkProxy::Socks5Proxy, QStringLiteral("untouched.invalid"), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.httpProxy << (c.commandLineRun ? " command line" : " session"));
        if (*c.httpProxy)
            qputenv("http_proxy", c.httpProxy);
        else
            qunsetenv("http_proxy");
        Zudiruv_Set_UseSerialDriver(1);
        QNetworkProxy::setApplicationProxy(untouched);
        {
            QMutexLocker locked(&debugLinesLock);
            debugLines.clear();
        }
        const QtMessageHandler previous = qInstallMessageHandler(keepDebugLine);
        CommandLine commandLine;
        if (c.commandLineRun)
            commandLine.jobFile = home.filePath(QStringLiteral("job.xml"));
        Tessora& w = open(commandLine);
        if (!c.commandLineRun) {
            EXPECT_EQ(proxyLines(), QStringList()) << "taken before the window was painted";
            EXPECT_EQ(QNetworkProxy::applicationProxy(), untouched);
            w.show();
            EXPECT_TRUE(waitFor([&] { return !proxyLines().isEmpty(); }, 20000));
        }
        qInstallMessageHandler(previous);
        qunsetenv("http_proxy");

        ASSERT_FALSE(proxyLines().isEmpty());
        EXPECT_EQ(proxyLines().first(), QString::fromLatin1(c.firstLine));
        const QNetworkProxy proxy = QNetworkProxy::applicationProxy();
        EXPECT_EQ(proxy.type(), c.type);
        EXPECT_EQ(proxy.hostName(), QString::fromLatin1(c.host));
        EXPECT_EQ(proxy.port(), c.port);
        EXPECT_EQ(Zudiruv_Get_UseSerialDriver(), 0);
        window.reset();
    }
}
