// The main window's service slots: the instrument's log actions against the simulator, the
// colour-QC client's answers from its own thread, configuration files fetched in turn from a
// scripted web server, and the chart generator started beside the program.
#include "TestHome.h"

#include "web/SoapManager.h"
#include "foundation/Constants.h"
#include "foundation/GThread.h"
#include "foundation/InstrumentUse.h"
#include "foundation/PromptService.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "foundation/WorkflowPage.h"
#include "mainwindow/ChartGenerator.h"
#include "mainwindow/InstrumentConnection.h"
#include "mainwindow/InstrumentModelTests.h"
#include "mainwindow/MainWindowStartup.h"
#include "mainwindow/ServiceFactories.h"
#include "mainwindow/Tessora.h"
#include "mainwindow/WorkflowPages.h"
#include "support/SimulatorFixture.h"
#include "support/WebStub.h"
#include "tools/SettingsWizard.h"
#include "tools/ToolSyncNox.h"
#include "ui_SettingsWizard.h"
#include "foundation/CloudPassword.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QDialog>
#include <QShortcut>
#include <QSignalSpy>

#include <atomic>
#include <memory>

namespace {

class MainWindowServicesTest : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            prompts << m.text;
            return answer;
        });
    }
    void TearDown() override
    {
        window.reset();
        setCloudClientFactory({});
        PromptService::setAnswerer({});
    }
    Tessora& open(const CommandLine& commandLine = {})
    {
        window = createMainWindow(commandLine);
        prepareMainWindowData(window.get());
        return *window;
    }

    std::unique_ptr<Tessora> window;
    QStringList prompts;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
};

int countOf(const std::vector<std::string>& commands, const std::string& command)
{
    return int(std::count(commands.begin(), commands.end(), command));
}

// A worker that holds the instrument until told to stop, as a measurement does.
class HoldingWorker : public GThread {
public:
    void run() override
    {
        while (!stop)
            msleep(5);
    }
    std::atomic<bool> stop{false};
};

} // namespace

// A pvq unit at firmware 666 offers switching its log and deleting its files. The commands reach
// the unit from the Options menu; a refused one keeps the state and says so; nothing goes out
// while a worker holds the instrument.
TEST_F(MainWindowServicesTest, TheLogActionsDriveTheUnitsLogAndWaitWhileItIsBusy)
{
    tessora::test::SimulatorProcess sim("qmx-pvq");
    ASSERT_TRUE(sim.Started());
    ASSERT_EQ(sim.Control("firmware 666"), "ok");
    CommandLine commandLine;
    commandLine.ipAddress = "127.0.0.1";
    commandLine.ipPort = QString::number(sim.tcpPort);
    Tessora& w = open(commandLine);
    w.dataInitialized();
    startInstrumentConnection(false);
    ASSERT_TRUE(waitFor([] { return bool(currentInstrumentConnection->connected); }, 60000));
    ASSERT_TRUE(waitFor([&] { return w.ui.actionEnable_device_debugging->isVisible(); }, 10000));
    EXPECT_TRUE(w.ui.actionDelete_Logfiles->isVisible());
    EXPECT_FALSE(w.ui.labelStatusDeviceDebugMode->isVisibleTo(&w)) << "the unit starts at level 3";
    prompts.clear();

    emit w.ui.menuOptions->aboutToShow();
    w.ui.actionEnable_device_debugging->trigger();
    EXPECT_EQ(countOf(sim.Commands(), "LOG=7\\r"), 1);
    EXPECT_EQ(sim.Control("logstate"), "7 0");
    EXPECT_TRUE(w.ui.labelStatusDeviceDebugMode->isVisibleTo(&w));
    EXPECT_TRUE(w.ui.actionDisable_Device_Debugging->isVisible());
    EXPECT_FALSE(w.ui.actionEnable_device_debugging->isVisible());

    ASSERT_EQ(sim.Control("refuse LOG=3"), "ok");
    w.ui.actionDisable_Device_Debugging->trigger();
    EXPECT_EQ(prompts, QStringList{"Deactivating log failed."});
    EXPECT_TRUE(w.ui.labelStatusDeviceDebugMode->isVisibleTo(&w)) << "the label stays";
    EXPECT_TRUE(w.ui.actionDisable_Device_Debugging->isVisible());

    prompts.clear();
    answer = QMessageBox::No;
    w.ui.actionDelete_Logfiles->trigger();
    EXPECT_EQ(prompts, QStringList{"Do you really want to delete current logfiles inside instrument?"});
    EXPECT_EQ(countOf(sim.Commands(), "LOG=-1\\r"), 0);
    answer = QMessageBox::Yes;
    w.ui.actionDelete_Logfiles->trigger();
    EXPECT_EQ(countOf(sim.Commands(), "LOG=-1\\r"), 1);
    EXPECT_EQ(sim.Control("logstate"), "7 1");

    // While a worker holds the instrument the menu offers none of them; afterwards all again.
    HoldingWorker worker;
    worker.start();
    ASSERT_TRUE(waitFor([] { return InstrumentUse::busy(); }, 10000));
    emit w.ui.menuOptions->aboutToShow();
    const auto logActions = {w.ui.actionEnable_device_debugging, w.ui.actionDisable_Device_Debugging,
                             w.ui.actionDownload_logfiles, w.ui.actionDelete_Logfiles};
    for (QAction* action : logActions)
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    const std::size_t sent = sim.Commands().size();
    w.onMenuDisableDeviceDebuging(); // a shortcut that slipped past the menu sends nothing either
    EXPECT_EQ(sim.Commands().size(), sent);
    worker.stop = true;
    worker.wait();
    emit w.ui.menuOptions->aboutToShow();
    // (A hidden action reads as disabled: only the offered ones count.)
    for (QAction* action : logActions)
        EXPECT_EQ(action->isEnabled(), action->isVisible()) << action->objectName().toStdString();
}

namespace {

// A colour-QC client that signs in at once and answers from its own thread.
class SigningInClient : public SoapManager {
public:
    void connectAccount(QString account, QString password, bool testAccountOnly) override
    {
        // As the real client does: a call from another thread is carried into the client's own.
        if (QThread::currentThread() != thread()) {
            QMetaObject::invokeMethod(
                this, [=, this] { connectAccount(account, password, testAccountOnly); }, Qt::QueuedConnection);
            return;
        }
        signedInFrom = QThread::currentThread();
        signedInAccount = account;
        signedInPassword = password;
        emit writeUrlSettings(QStringLiteral("https://moved.example.invalid/qc"));
        emit updateCloudInformationLabels(true, QStringLiteral("Connected"), QStringLiteral("3"));
    }
    std::atomic<QThread*> signedInFrom{nullptr};
    QString signedInAccount;
    QString signedInPassword;
};

// The settings file as python's configparser reads it: the value of one key.
QString iniValue(const QString& section, const QString& key)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import configparser,sys\nc=configparser.ConfigParser()\nc.optionxform=str\nc.read(sys.argv[1])\n"
                        "print(c[sys.argv[2]][sys.argv[3]])"),
         Utils::GetSettingsFilePath(), section, key});
    python.waitForFinished(30000);
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

} // namespace

// The client is made once the window has been painted, and signs in from its own thread only with
// both the cloud connection and the internet allowed; its answers set the footer's labels and store
// the moved address; an account check's answer shows only on the Settings page.
TEST_F(MainWindowServicesTest, TheCloudClientsAnswersReachTheWindowFromItsThread)
{
    struct Case {
        bool cloud, internet, signsIn;
    };
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        SigningInClient* client = nullptr;
        setCloudClientFactory([&client] { return client = new SigningInClient; });
        Settings::setValue(Settings::UseCloudConnection, c.cloud);
        Settings::setValue(Settings::InternetConnection, c.internet);
        Settings::setValue(Settings::SoapAccount, QStringLiteral("press-room"));
        Settings::setValue(Settings::SoapUrl, QStringLiteral("https://qc.example.invalid/service"));
        Tessora& w = open();
        EXPECT_EQ(client, nullptr) << "made before the window was painted";
        w.show();
        ASSERT_TRUE(waitFor([&] { return client != nullptr; }, 20000));
        EXPECT_EQ(w.cloudClient(), client);
        if (!c.signsIn) {
            // The thread runs; anything queued for it has run once this call comes back.
            QMetaObject::invokeMethod(client, [] {}, Qt::BlockingQueuedConnection);
            EXPECT_EQ(client->signedInFrom.load(), nullptr) << c.cloud << c.internet;
            EXPECT_EQ(w.ui.lblCloudStatus->text(), "Disconnected");
            window.reset();
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return w.ui.lblCloudStatus->text() == "Connected"; }, 20000));
        EXPECT_EQ(client->signedInFrom.load(), &w.cloudThread());
        EXPECT_EQ(client->signedInAccount, "press-room");
        EXPECT_EQ(w.ui.lblCloudJobs->text(), "3");
        EXPECT_EQ(iniValue("SOAP", "Url"), "https://moved.example.invalid/qc");

        // An account check answered while the chart page shows is dropped; on Settings it shows.
        prompts.clear();
        emit w.ui.buttonChartMeasurement->pressed();
        QMetaObject::invokeMethod(client, [client] { emit client->accountValidity(true); }, Qt::BlockingQueuedConnection);
        QCoreApplication::processEvents();
        EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
        emit w.ui.buttonSettings->pressed();
        QMetaObject::invokeMethod(client, [client] { emit client->accountValidity(false); }, Qt::BlockingQueuedConnection);
        ASSERT_TRUE(waitFor([&] { return !prompts.isEmpty(); }, 10000));
        EXPECT_EQ(prompts, QStringList{"Account is not valid"});
        window.reset();
    }
}

// The real colour-QC client against a scripted service over TLS: the sign-in once the window has been
// painted stores the service's API address and fills the footer; the Settings page's account check
// asks the service with the typed account and stores nothing; without a password it asks nothing.
TEST_F(MainWindowServicesTest, SignsInAtStartAndChecksAnAccountFromTheSettingsPage)
{
    tessora::test::WebStub stub;
    ASSERT_TRUE(stub.started());
    using tessora::test::WebStub;
    stub.script({WebStub::soapCall("Get_API_URL", stub.baseUrl() + "/qc"),
        WebStub::soapCall("GetSubscriptionInfo", R"({"UploadsUsed":"3","UploadsLimit":"10"})")});
    Settings::setValue(Settings::WebColourQcUrl, stub.baseUrl() + "/api");
    Settings::setValue(Settings::WebExtraCaCertificates, stub.caFile());
    Settings::setValue(Settings::UseCloudConnection, true);
    Settings::setValue(Settings::SoapAccount, QStringLiteral("press-room"));
    QString keyring = QStringLiteral("pw");
    CloudPassword::setKeyring({[&] { return keyring; }, [&](const QString& password, QString*) {
                                   keyring = password;
                                   return true;
                               }});

    Tessora& w = open();
    w.show();
    ASSERT_TRUE(waitFor([&] { return w.ui.lblCloudStatus->text() == "Connected"; }, 20000));
    EXPECT_EQ(w.ui.lblCloudJobs->text(), "3 / 10");
    EXPECT_EQ(iniValue("SOAP", "Url"), stub.baseUrl() + "/qc");

    emit w.ui.buttonSettings->pressed();
    auto* settings = dynamic_cast<SettingsWizard*>(w.page(Constants::SettingsWizardKey));
    ASSERT_NE(settings, nullptr);
    Ui::UI_Settings& form = settings->form();
    form.cbUseCloudConnection->setChecked(true);
    form.editCloudConnectionAccount->setText(QStringLiteral("checker"));
    form.editCloudConnectionPassword->setText(QString());
    prompts.clear();
    form.testCloudConnectionAccount->click();
    EXPECT_EQ(prompts, QStringList{"Please enter a valid account and password"});
    const qsizetype before = stub.requests().size();

    form.editCloudConnectionPassword->setText(QStringLiteral("other"));
    prompts.clear();
    form.testCloudConnectionAccount->click();
    ASSERT_TRUE(waitFor([&] { return !prompts.isEmpty(); }, 20000));
    EXPECT_EQ(prompts, QStringList{"Account is valid"});
    const QList<QJsonObject> sent = stub.requests();
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(sent.last().value("path").toString(), "/api");
    EXPECT_TRUE(sent.last().value("body").toString().contains(">checker</Username>")) << sent.last().value("body").toString().toStdString();
    EXPECT_EQ(Settings::value(Settings::SoapAccount).toString(), "press-room");
    EXPECT_EQ(keyring, "pw");
    window.reset();
    CloudPassword::setKeyring({});
}

namespace {

// A tool page that records the downloads the main window hands it.
class RecordingToolPage : public WorkflowPage {
public:
    RecordingToolPage()
        : WorkflowPage(QStringLiteral("Recording"))
    {
    }
    bool showsStepRow() const override { return false; }
    void configurationDownloaded(bool downloaded) override { results << downloaded; }
    QList<bool> results;
};

} // namespace

// Configuration files asked for one after the other are fetched in that order; each result
// reaches the tool page on show, never a page that is not.
TEST_F(MainWindowServicesTest, ConfigurationFilesAreFetchedInTurnAndReportedToTheActiveToolPage)
{
    tessora::test::WebStub stub;
    ASSERT_TRUE(stub.started());
    Settings::setValue(Settings::WebMakerServer, stub.baseUrl());
    Settings::setValue(Settings::WebExtraCaCertificates, stub.caFile());
    Settings::setValue(Settings::InternetConnection, true);
    const auto rule = [](const QString& path, int status, const QString& body, double delay) {
        return QJsonObject{{"path", path}, {"status", status}, {"body", body}, {"delay", delay}};
    };
    stub.script({rule("/ini/first.ini", 200, "1", 0.3), rule("/ini/second.ini", 404, "", 0)});

    RecordingToolPage* tools = nullptr;
    setWorkflowPageFactory(Constants::ToolsWizardKey, [&tools](Tessora*) { return tools = new RecordingToolPage; });
    Tessora& w = open();
    // The Tools page is built when first opened.
    emit w.ui.buttonTools->pressed();
    setWorkflowPageFactory(Constants::ToolsWizardKey, {});
    ASSERT_NE(tools, nullptr);
    ASSERT_TRUE(tools->isActive());

    answer = QMessageBox::Yes; // go on with the local file when the server has none
    w.downloadConfiguration(QStringLiteral("first.ini"), false, true);
    w.downloadConfiguration(QStringLiteral("second.ini"), false, true);
    ASSERT_TRUE(waitFor([&] { return tools->results.size() == 2; }, 30000))
        << stub.requests().size() << " requests; " << prompts.join('|').toStdString();
    EXPECT_EQ(tools->results, (QList<bool>{true, false}));
    QStringList paths;
    for (const QJsonObject& request : stub.requests())
        paths << request["path"].toString();
    EXPECT_EQ(paths, (QStringList{"/ini/first.ini", "/ini/second.ini"}));
    QFile first(Utils::GetConfigFilesFolder() + "/first.ini");
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), "1");

    // A workflow on show: nobody to tell.
    emit w.ui.buttonChartMeasurement->pressed();
    ASSERT_FALSE(tools->isActive());
    w.downloadConfiguration(QStringLiteral("second.ini"), false, true);
    ASSERT_TRUE(waitFor([&] { return stub.requests().size() == 3; }, 30000));
    waitFor([] { return false; }, 500);
    EXPECT_EQ(tools->results.size(), 2);
}

// The chart generator is a program beside Tessora, started without a shell; a missing one is
// reported, not silently ignored.
TEST_F(MainWindowServicesTest, TheChartGeneratorStartsOnceOrItsAbsenceIsReported)
{
    const QString folder = home.path() + "/program";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString log = home.path() + "/started.txt";
    QFile stub(folder + "/Plaxigen");
    ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
    stub.write(QStringLiteral("#!/bin/sh\necho \"started in $(pwd)\" >> '%1'\n").arg(log).toUtf8());
    stub.close();
    stub.setPermissions(stub.permissions() | QFileDevice::ExeOwner);

    QString error;
    ASSERT_TRUE(startChartGenerator(folder, &error)) << error.toStdString();
    QFile started(log);
    ASSERT_TRUE(waitFor([&] { return started.exists() && started.size() > 0; }, 20000));
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    EXPECT_EQ(started.readAll(), "started in " + folder.toUtf8() + "\n");

    // No chart generator beside this test program: the menu's action says so and logs it.
    Tessora& w = open();
    w.ui.actionPlaxigen->trigger();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts.first().startsWith("The chart generator Plaxigen was not found:")) << prompts.first().toStdString();
}

// The unit explorer (Ctrl+P) and the folder-synchronisation dialog need a connected instrument;
// the explorer only a handheld, pvq or vq unit. Their dialogs come from their subsystems'
// factories: the built-in ones open the unit explorer and the folder-synchronisation dialog.
TEST_F(MainWindowServicesTest, TheHandheldToolsAskForTheirInstrumentAndComeFromTheirFactories)
{
    Tessora& w = open();
    auto* explorerKey = w.findChild<QShortcut*>();
    ASSERT_NE(explorerKey, nullptr);
    EXPECT_EQ(explorerKey->key(), QKeySequence(QStringLiteral("Ctrl+P")));
    emit explorerKey->activated();
    w.ui.actionSyncNox->trigger(); // hidden and disabled: the slot is what a shortcut reaches
    w.onSyncNox();
    EXPECT_EQ(prompts, QStringList(2, "Please connect the instrument."));

    struct Case {
        const char* persona;
        const char* explorerText; // empty: the explorer opens
    };
    for (const Case c : {Case{"t100", "The Nox Explorer is not supported by the connected instrument."},
                         Case{"qmx-pvq", ""}}) {
        tessora::test::SimulatorProcess sim(c.persona);
        ASSERT_TRUE(sim.Started());
        w.setInstrumentAddress("127.0.0.1", QString::number(sim.tcpPort));
        startInstrumentConnection(false);
        ASSERT_TRUE(waitFor([] { return bool(currentInstrumentConnection->connected); }, 60000)) << c.persona;
        // Identified once the connection has ended its set-up.
        ASSERT_TRUE(waitFor([&] { return isPvqInstrument() == (QLatin1String(c.persona) == "qmx-pvq"); }, 20000));
        prompts.clear();
        emit explorerKey->activated();
        if (*c.explorerText) {
            EXPECT_EQ(prompts, QStringList{c.explorerText}) << c.persona;
        } else {
            // The built-in explorer: a window of its own that goes with its closing.
            EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
            QPointer<QWidget> shown;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && top->windowTitle() == QLatin1String("Zudiruvnox Explorer"))
                    shown = top;
            ASSERT_FALSE(shown.isNull());
            EXPECT_EQ(shown->parentWidget(), nullptr);
            shown->close();
            ASSERT_TRUE(waitFor([&] { return shown.isNull(); }, 15000));
        }
        prompts.clear();
        // The built-in folder-synchronisation dialog opens over the window without a message.
        w.onSyncNox();
        EXPECT_TRUE(prompts.isEmpty()) << c.persona;
        ASSERT_NE(qobject_cast<ToolSyncNox*>(noxSyncDialog.data()), nullptr) << c.persona;
        EXPECT_TRUE(noxSyncDialog->isVisible());
        EXPECT_EQ(noxSyncDialog->parentWidget(), &w);
        noxSyncDialog->close();
        w.disconnectInstrumentNow();
        ASSERT_TRUE(waitFor([] { return !currentInstrumentConnection->connected; }, 20000));
    }

    // Filled factories: the explorer opens as a window of its own, the dialog over the window.
    tessora::test::SimulatorProcess sim("qmx-pvq");
    ASSERT_TRUE(sim.Started());
    w.setInstrumentAddress("127.0.0.1", QString::number(sim.tcpPort));
    startInstrumentConnection(false);
    ASSERT_TRUE(waitFor([] { return bool(currentInstrumentConnection->connected) && isPvqInstrument(); }, 60000));
    QPointer<QWidget> explorer;
    setNoxExplorerFactory([&explorer] { return explorer = new QWidget; });
    setNoxSyncDialogFactory([](QWidget* parent) { return new QDialog(parent); });
    prompts.clear();
    emit explorerKey->activated();
    w.onSyncNox();
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
    ASSERT_FALSE(explorer.isNull());
    EXPECT_TRUE(explorer->isVisible());
    EXPECT_EQ(explorer->parentWidget(), nullptr);
    ASSERT_FALSE(noxSyncDialog.isNull());
    EXPECT_TRUE(noxSyncDialog->isVisible());
    EXPECT_EQ(noxSyncDialog->parentWidget(), &w);
    setNoxExplorerFactory({});
    setNoxSyncDialogFactory({});
    explorer->close(); // it goes with its closing
    ASSERT_TRUE(waitFor([&] { return explorer.isNull(); }, 5000));
}
