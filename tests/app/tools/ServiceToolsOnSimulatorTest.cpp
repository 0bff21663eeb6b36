// The service report tool and the configuration upload through the main window against the
// simulated network unit: the report file and its archive entry read back by zipinfo and unzip,
// a cancel while a reply is held back, a name that would leave the folder, and the upload's
// commands, failure and single worker, and a tool that ends while its worker finishes.
#include "../MainWindowOnSimulator.h"
#include "OpenToolsPage.h"
#include "../TestHome.h"
#include "WorkerEndHeld.h"

#include "foundation/CommandLine.h"
#include "foundation/Constants.h"
#include "foundation/InstrumentUse.h"
#include "foundation/LoadWindow.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "mainwindow/InstrumentConnection.h"
#include "mainwindow/InstrumentModelTests.h"
#include "mainwindow/MainWindowStartup.h"
#include "mainwindow/Tessora.h"
#include "support/SimulatorFixture.h"
#include "tools/ToolGetServiceReport.h"
#include "tools/ToolInstrumentConfiguration.h"
#include "tools/ToolServiceReportAnalyzer.h"
#include "tools/ToolsWizard.h"
#include "ui_ToolGetServiceReport.h"
#include "ui_ToolInstrumentConfiguration.h"
#include "ui_ToolServiceReportAnalyzer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QProcess>

#include <kandrel/settings.h>

namespace {

class ServiceToolsOnSimulator : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            messages << m.text;
            // The report's result box: "Close"; the upload's success box: Cancel, not "Restart Now".
            if (m.kind == PromptService::Kind::Question)
                return reportAnswer;
            if (m.text.startsWith("Configuration file upload successful"))
                return QMessageBox::Cancel;
            return QMessageBox::Ok;
        });
        // The load window's modal run returns at once, so the test goes on while the worker runs.
        PromptService::setDialogAnswerer([](QDialog&) { return int(QDialog::Accepted); });
        sim = std::make_unique<tessora::test::SimulatorProcess>("qmx-pvq-730");
        ASSERT_TRUE(sim->Started());
        window = mainWindowOnSimulator(*sim);
        ASSERT_TRUE(mainWindowConnected(*window));
        tools = openToolsPage(*window);
        ASSERT_NE(tools, nullptr);
        messages.clear();
    }
    void TearDown() override
    {
        window.reset();
        sim.reset();
        PromptService::setAnswerer({});
        PromptService::setDialogAnswerer({});
    }

    // The commands the unit received since the transcript was last cleared.
    QStringList commands()
    {
        QStringList sent;
        for (const auto& entry : sim->Transcript())
            if (entry.size() > 2 && entry[0] == "cmd")
                sent << QString::fromStdString(entry[2]);
        return sent;
    }

    ToolGetServiceReport* openReportTool()
    {
        tools->getServiceReport();
        return qobject_cast<ToolGetServiceReport*>(tools->openTool(ToolKind::ServiceReport));
    }

    std::unique_ptr<tessora::test::SimulatorProcess> sim;
    std::unique_ptr<Tessora> window;
    ToolsWizard* tools = nullptr;
    QStringList messages;
    QMessageBox::StandardButton reportAnswer = QMessageBox::Cancel; // "Close"
};

// The status polls counted while a worker held the instrument link, when the hold was first and
// last seen (-1: never seen). A poll just before the worker takes the link, or once it has let go,
// is no fault: a loaded machine can start a worker late, or run the status timer before the end of
// the work is handled.
struct LinkHold {
    int firstPolls = -1;
    int lastPolls = -1;
};

bool waitWatchingTheLink(const std::function<bool()>& done, int timeoutMs, LinkHold& hold)
{
    return waitFor([&] {
        if (InstrumentUse::busy()) {
            if (hold.firstPolls < 0)
                hold.firstPolls = InstrumentUse::pollsRun();
            hold.lastPolls = InstrumentUse::pollsRun();
        }
        return done();
    }, timeoutMs);
}

QString run(const QString& program, const QStringList& arguments, int* code = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    if (code)
        *code = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

TEST_F(ServiceToolsOnSimulator, FullReportLandsInTheFolderAndTheArchive)
{
    ToolGetServiceReport* tool = openReportTool();
    ASSERT_NE(tool, nullptr);
    EXPECT_FALSE(tool->form().checkBoxFullServiceReport->isHidden()) << "a pvq unit is offered the full report";
    reportAnswer = QMessageBox::Yes; // "Open Analyzer"
    const int skippedBefore = InstrumentUse::pollsSkipped();
    tool->form().pushButtonGetServiceReport->click();
    EXPECT_TRUE(tool->busy());
    EXPECT_FALSE(tools->leavePage(false)) << "the tools page cannot be left while the report runs";
    LinkHold hold;
    ASSERT_TRUE(waitWatchingTheLink([&] { return !tool->busy(); }, 600000, hold));
    EXPECT_GE(hold.firstPolls, 0) << "the report holds the link";
    EXPECT_EQ(hold.lastPolls, hold.firstPolls) << "no status poll while the report ran";
    EXPECT_GT(InstrumentUse::pollsSkipped(), skippedBefore) << "the status timer ran, and kept off";

    const QStringList reports = QDir(Utils::GetServiceReportFolder()).entryList({"*.txt"}, QDir::Files);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(QRegularExpression("^Zudiruv_ServiceReport-\\d{14}00\\.txt$").match(reports[0]).hasMatch()) << reports[0].toStdString();
    const QString report = Utils::GetServiceReportFolder() + '/' + reports[0];
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last(), "Service report created under: \n" + report);
    int code = -1;
    run(QStringLiteral(TESSORA_PYTHON), {"-c", R"(
import re, sys
lines = open(sys.argv[1], encoding="latin-1").read().split("\r\n")
keys = ["ORIGINATOR", "INSTRUMENTATION", "CREATED", "VERSION"]
for key, line in zip(keys, lines):
    assert re.match(r"^%s {%d}\S" % (key, 20 - len(key)), line), line
)", report}, &code);
    EXPECT_EQ(code, 0) << "four header keys padded to 20";

    // The archive beside the report gained the report as a deflated entry.
    const QString base = QFileInfo(report).completeBaseName();
    const QStringList archives = QDir(Utils::GetServiceReportFolder()).entryList({base + ".zip"}, QDir::Files);
    ASSERT_EQ(archives.size(), 1);
    const QString archive = Utils::GetServiceReportFolder() + '/' + archives[0];
    const QString info = run("zipinfo", {"-v", archive, reports[0]}, &code);
    EXPECT_EQ(code, 0) << info.toStdString();
    EXPECT_TRUE(info.contains("compression method:                             deflated")) << info.toStdString();
    EXPECT_EQ(QProcess::execute("sh", {"-c", "unzip -p \"$1\" \"$2\" | cmp - \"$3\"", "sh", archive, reports[0], report}), 0);
    // "Open Analyzer" opened it on the new report.
    auto* analyzer = qobject_cast<ToolServiceReportAnalyzer*>(tools->openTool(ToolKind::ServiceReportAnalyzer));
    ASSERT_NE(analyzer, nullptr);
    EXPECT_EQ(analyzer->form().comboBoxServiceReportFiles->currentData().toString(), report);
}

TEST_F(ServiceToolsOnSimulator, CancelWhileAReplyIsHeldBack)
{
    ToolGetServiceReport* tool = openReportTool();
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(sim->Control("clear"), "ok");
    sim->Inject("delay", 1, 4000);
    tool->form().pushButtonGetServiceReport->click();
    ASSERT_TRUE(waitFor([&] { return !commands().isEmpty(); }, 30000));
    ASSERT_NE(activeLoadWindow, nullptr);
    emit activeLoadWindow->cancelButtonClickedSignal();
    emit activeLoadWindow->cancelButtonClickedSignal();
    const QAbstractItemModel* tasks = activeLoadWindow->ui.tasklist->model();
    int canceling = 0;
    for (int r = 0; r < tasks->rowCount(); ++r)
        for (int c = 0; c < tasks->columnCount(); ++c)
            canceling += tasks->index(r, c).data().toString() == QLatin1String("Canceling ...");
    EXPECT_EQ(canceling, 1);
    ASSERT_TRUE(waitFor([&] { return !tool->busy(); }, 120000));
    EXPECT_EQ(commands().count("STOP\\r"), 1) << commands().join(' ').toStdString();
    EXPECT_TRUE(messages.filter("Error saving").isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(Zudiruv_Get_s_bCancel(), 0);
}

// A T50 whose link drops in the middle of the report: no file that reads as a finished report, and
// the user is told the report failed because the link was lost, in words of the link in use.
class ServiceReportOnALostLink : public TestHome {};

TEST_F(ServiceReportOnALostLink, LeavesNoReportThatPassesForCompleteAndSaysItFailed)
{
    QStringList messages;
    PromptService::setAnswerer([&](const PromptService::Message& m) {
        messages << m.text;
        return m.kind == PromptService::Kind::Question ? QMessageBox::Cancel : QMessageBox::Ok;
    });
    PromptService::setDialogAnswerer([](QDialog&) { return int(QDialog::Accepted); });
    auto sim = std::make_unique<tessora::test::SimulatorProcess>("t50");
    ASSERT_TRUE(sim->Started());
    auto window = mainWindowOnSimulator(*sim);
    ASSERT_TRUE(mainWindowConnected(*window));
    ToolsWizard* tools = openToolsPage(*window);
    ASSERT_NE(tools, nullptr);
    tools->getServiceReport();
    auto* tool = qobject_cast<ToolGetServiceReport*>(tools->openTool(ToolKind::ServiceReport));
    ASSERT_NE(tool, nullptr);
    messages.clear();
    ASSERT_EQ(sim->Control("hangupat M0"), "ok");
    tool->form().pushButtonGetServiceReport->click();
    ASSERT_TRUE(waitFor([&] { return !tool->busy(); }, 600000));

    bool hungUp = false;
    for (const auto& entry : sim->Transcript())
        hungUp = hungUp || (!entry.empty() && entry[0] == "hangup");
    std::string readings;
    for (const auto& entry : sim->Transcript())
        if (entry.size() > 1 && (entry[0] == "reading" || entry[0] == "cmd"))
            readings += entry[0] + ":" + entry[1] + (entry.size() > 2 ? "/" + entry[2] : "") + " ";
    ASSERT_TRUE(hungUp) << "the link dropped during the report " << readings;
    const QString folder = Utils::GetServiceReportFolder();
    EXPECT_TRUE(QDir(folder).entryList({"*.txt"}, QDir::Files).isEmpty())
        << QDir(folder).entryList(QDir::Files).join(' ').toStdString();
    EXPECT_TRUE(messages.filter("Service report created").isEmpty()) << messages.join('|').toStdString();
    ASSERT_FALSE(messages.filter("service report failed", Qt::CaseInsensitive).isEmpty()) << messages.join('|').toStdString();
    // One clear message, not the library's raw error boxes before it.
    EXPECT_EQ(messages.size(), 1) << messages.join('|').toStdString();
    EXPECT_TRUE(messages.filter("0x12").isEmpty()) << messages.join('|').toStdString();
    const QStringList kept = QDir(folder).entryList({"*.incomplete"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1) << "what was written is kept aside, not as a report";
    EXPECT_FALSE(messages.filter(kept[0]).isEmpty());
    window.reset();
    sim.reset();
    PromptService::setAnswerer({});
    PromptService::setDialogAnswerer({});
}

TEST_F(ServiceToolsOnSimulator, NameThatWouldLeaveTheFolderIsRefused)
{
    ToolGetServiceReport* tool = openReportTool();
    ASSERT_NE(tool, nullptr);
    const QString outside = QFileInfo(Utils::GetServiceReportFolder()).absolutePath();
    const QStringList before = QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    ASSERT_EQ(sim->Control("clear"), "ok");
    for (const char* name : {"../x", "..", "a/b", "x\\y"}) {
        messages.clear();
        tool->form().lineEditServiceReportName->setText(name);
        tool->form().pushButtonGetServiceReport->click();
        EXPECT_FALSE(tool->busy()) << name;
        ASSERT_EQ(messages.size(), 1) << name;
        EXPECT_TRUE(messages[0].startsWith("The service report name must be a file name")) << name;
        EXPECT_TRUE(tool->form().pushButtonGetServiceReport->isEnabled());
    }
    EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_TRUE(QDir(Utils::GetServiceReportFolder()).isEmpty());
    EXPECT_EQ(activeLoadWindow, nullptr);
}

TEST_F(ServiceToolsOnSimulator, ConfigurationUploadSendsEveryCommandLine)
{
    const QString file = Utils::GetConfigFilesFolder() + "/config.txt";
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("; settings of the unit\nV80=0\n\nV12=3\n;V13=1\nV14=2\n");
    }
    int code = -1;
    const QStringList expected =
        run("sh", {"-c", "grep -v '^;' \"$1\" | grep -v '^$'", "sh", file}, &code)
            .split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(expected, (QStringList{"V80=0", "V12=3", "V14=2"}));

    tools->uploadConfigurationSelected();
    auto* tool = qobject_cast<ToolInstrumentConfiguration*>(tools->openTool(ToolKind::InstrumentConfiguration));
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(tool->form().pushButtonStart->isEnabled());
    ASSERT_EQ(tool->form().comboBoxFiles->currentText(), "config.txt");

    // Load refuses a capital suffix.
    PromptService::setFileAnswerer([](const PromptService::FileRequest&) { return QStringLiteral("/tmp/a.TXT"); });
    tool->LoadConfigFile();
    PromptService::setFileAnswerer({});
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("'txt'"));
    messages.clear();

    ASSERT_EQ(sim->Control("clear"), "ok");
    tool->startUpload();
    tool->startUpload(); // a second press starts nothing
    EXPECT_TRUE(tool->busy());
    LinkHold hold;
    ASSERT_TRUE(waitWatchingTheLink([&] { return !tool->busy(); }, 60000, hold));
    EXPECT_EQ(hold.lastPolls, hold.firstPolls) << "no status poll while the upload ran";
    QStringList sent = commands();
    for (QString& command : sent)
        command.remove("\\r");
    EXPECT_EQ(sent, expected);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Configuration file upload successful.")) << messages[0].toStdString();
    EXPECT_GT(tool->form().progressBar->value(), 0);
    EXPECT_TRUE(tool->form().widgetProgressHolder->isHidden());

    // One refused line fails the whole upload.
    messages.clear();
    ASSERT_EQ(sim->Control("refuse V12=3"), "ok");
    tool->startUpload();
    ASSERT_TRUE(waitFor([&] { return !tool->busy(); }, 60000));
    EXPECT_EQ(messages.filter("Error during upload configuration.").size(), 1) << messages.join('|').toStdString();
}

// The program ends while an upload waits for a unit that stopped answering: the tool's end cancels
// the upload, which stops after the line it waits on instead of waiting out its time-out (30 s on
// the network) and sending the lines left.
TEST_F(ServiceToolsOnSimulator, TheEndDuringAnUnansweredUploadIsNotHeldByIt)
{
    const QString file = Utils::GetConfigFilesFolder() + "/config.txt";
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("V80=0\nV12=3\nV14=2\n");
    }
    tools->uploadConfigurationSelected();
    auto* tool = qobject_cast<ToolInstrumentConfiguration*>(tools->openTool(ToolKind::InstrumentConfiguration));
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(tool->form().comboBoxFiles->currentText(), "config.txt");
    ASSERT_EQ(sim->Control("clear"), "ok");
    ASSERT_EQ(sim->Control("inject drop 1"), "ok");
    tool->startUpload();
    // The file's lines; the window's own end sends commands too.
    const auto linesSent = [&] { return commands().filter(QRegularExpression("^V(80|12|14)=")).size(); };
    ASSERT_TRUE(waitFor([&] { return linesSent() > 0; }, 60000));
    QElapsedTimer took;
    took.start();
    window.reset();
    EXPECT_LT(took.elapsed(), 10000) << "the end waited for the unanswered line";
    EXPECT_EQ(linesSent(), 1) << "no line after the cancel: " << commands().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Zudiruv_Get_s_bCancel(), 0);
}

// The tool ends while its worker's end is already on its way to the tool: the end waits for the
// worker without reporting it, shows no result box and does not crash.
class ConfigurationToolEnd : public TestHome {};

TEST_F(ConfigurationToolEnd, AWorkerThatFinishesWhileTheToolEndsIsWaitedForAndNotReported)
{
    QStringList messages;
    PromptService::setAnswerer([&](const PromptService::Message& m) {
        messages << m.text;
        return QMessageBox::Ok;
    });
    {
        QFile out(Utils::GetConfigFilesFolder() + "/config.txt");
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("V80=0\n");
    }
    ToolInstrumentConfiguration* tool = nullptr;
    ServiceToolLinks links;
    links.relayWarnings = [&tool](QObject* worker) { holdWorkerAfterItsEnd(worker, tool); };
    tool = new ToolInstrumentConfiguration(links);
    ASSERT_EQ(tool->form().comboBoxFiles->currentText(), "config.txt");
    tool->startUpload(); // no instrument: the worker fails at once
    ASSERT_TRUE(tool->busy());
    delete tool;
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(Zudiruv_Get_s_bCancel(), 0);
    PromptService::setAnswerer({});
}

TEST_F(ServiceToolsOnSimulator, RetrieveListsOnlyAFileThatArrivedAndSaysWhereTheServerIsSet)
{
    tools->uploadConfigurationSelected();
    auto* tool = qobject_cast<ToolInstrumentConfiguration*>(tools->openTool(ToolKind::InstrumentConfiguration));
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(tool->form().comboBoxFiles->count(), 0) << "an empty ConfigFiles folder";
    ASSERT_FALSE(tool->form().pushButtonStart->isEnabled());

    // No address for the maker's server: the download cannot start, and the user is told where it is set.
    reportAnswer = QMessageBox::Yes; // "Connect to Quenvari website and retrieve it ?"
    tool->form().pushButtonRetrieveOriginal->click();
    ASSERT_TRUE(waitFor([&] { return !messages.filter("failed").isEmpty(); }, 30000)) << messages.join('|').toStdString();
    const QString failure = messages.filter("failed").first();
    EXPECT_TRUE(failure.contains("MakerServer") && failure.contains(Utils::GetSettingsFilePath())) << failure.toStdString();
    EXPECT_EQ(tool->form().comboBoxFiles->count(), 0) << "a file never downloaded is not offered";
    EXPECT_FALSE(tool->form().pushButtonStart->isEnabled());

    // Once the unit's file is there (a download that ended), it is listed, chosen and Start may run it.
    bool found = true;
    const QString path = getInstrumentConfigurationFile(&found, false);
    ASSERT_FALSE(path.isEmpty());
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("V80=0\n");
    }
    window->fileDownloaded(true);
    EXPECT_EQ(tool->form().comboBoxFiles->currentText(), QFileInfo(path).fileName());
    EXPECT_TRUE(tool->form().pushButtonStart->isEnabled());
}
