/*
 * Drives the WebServiceContext singleton against a scripted HTTPS stub and checks what is sent and
 * who hears of the answer. A typical test scripts the stub, posts a request for a client object,
 * waits until the shared manager reports a finished transfer, and then compares the recorded
 * requests and what the client noted. FirmwareTool notes plain verdicts, TestDialog the lines and
 * follow-ups of test mode. The singleton outlives the single test, so testMode must be put back
 * and the fixture's connection must end with the fixture.
 */
#include "WebTestHome.h"

#include "web/FirmwareServiceClient.h"
#include "web/WebServiceContext.h"

#include "http/HttpClient.h"
#include "http/HttpReply.h"

#include "foundation/VersionTexts.h"

#include <QElapsedTimer>

#include <memory>

namespace {

// The firmware tool as the service's answers see it.
class FirmwareTool : public QObject, public FirmwareServiceClient {
public:
    explicit FirmwareTool(int requestType, std::shared_ptr<QList<bool>> verdicts)
        : requestType(requestType)
        , verdicts(std::move(verdicts))
    {
    }
    QObject* serviceClientObject() override { return this; }
    int lastFirmwareRequestType() const override { return requestType; }
    // Appending keeps repeated calls visible: a comparison with a list of one value also proves
    // that there was just one verdict.
    void firmwareAgreement(bool agreed) override { verdicts->append(agreed); }

    int requestType;
    // Shared with the test, so the verdicts can still be read after the tool is deleted.
    std::shared_ptr<QList<bool>> verdicts;
};

// The firmware service's test dialog: its text view and its follow-up request.
class TestDialog : public QObject, public FirmwareServiceClient {
public:
    QObject* serviceClientObject() override { return this; }
    int lastFirmwareRequestType() const override { return 2; }
    // In test mode this must not be called; the marker line lets the test look for it.
    void firmwareAgreement(bool) override { lines << QStringLiteral("<verdict>"); }
    void appendFirmwareServiceText(const QString& text) override { lines << text; }
    void continueAfterAgreement() override { ++followUps; }

    QStringList lines;
    int followUps = 0;
};

class WebServiceContextTest : public WebTestHome {
protected:
    void SetUp() override
    {
        WebTestHome::SetUp();
        // counter is the context object: its destruction with the fixture breaks the connection,
        // so the longer-lived manager cannot call a lambda whose this is gone.
        QObject::connect(&WebServiceContext::instance().manager(), &HttpClient::finished, &counter,
            [this] { ++finished; });
    }

    // Posts a firmware request of the type for a new tool; the tool's verdicts once its answer came.
    QList<bool> askFirmwareService(int requestType, bool deleteToolAtOnce = false)
    {
        auto verdicts = std::make_shared<QList<bool>>();
        auto tool = std::make_unique<FirmwareTool>(requestType, verdicts);
        // Taken before the post, so that a transfer finished by an earlier call in the same test
        // does not end the wait.
        const int before = finished;
        WebServiceContext::instance().postFirmwareRequest(QStringLiteral("SN 1/2"), QStringLiteral("QMX vq"),
            QStringLiteral("1.2.3"), requestType, tool.get(), QStringLiteral("a&b=c"));
        // Deleting before the wait means the tool is gone when the answer is handled in the event
        // loop.
        if (deleteToolAtOnce)
            tool.reset();
        EXPECT_TRUE(waitFor([&] { return finished > before; }, 20000));
        return *verdicts;
    }

    QObject counter;
    int finished = 0;
};

} // namespace

TEST_F(WebServiceContextTest, TheFirmwareRequestPostsItsFieldsInOrder)
{
    stub.script({rule(WebServiceContext::FirmwareServicePath, 200, QStringLiteral("ok"))});
    EXPECT_EQ(askFirmwareService(2), QList<bool>{true});
    const QList<QJsonObject> requests = stub.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0]["method"].toString(), QStringLiteral("POST"));
    EXPECT_EQ(requests[0]["path"].toString(), WebServiceContext::FirmwareServicePath);
    EXPECT_EQ(requests[0]["headers"].toObject()["Content-Type"].toString(), QStringLiteral("application/x-www-form-urlencoded"));
    // The serial number holds a space and a slash, the update result an & and an =. They must come
    // back whole as field values instead of splitting the form.
    EXPECT_EQ(tessora::test::WebStub::formOf(requests[0]),
        (QStringList{QStringLiteral("Serial=SN 1/2"), QStringLiteral("Instrument=QMX vq"), QStringLiteral("Firmware_version=1.2.3"),
            QStringLiteral("Request_type=2"), QStringLiteral("QmxVqFirmwareUpdateResult=a&b=c"),
            QStringLiteral("Tessora_version=") + applicationVersionString(),
            QStringLiteral("Kandrel_version=") + deviceLibraryVersionString()}));
}

TEST_F(WebServiceContextTest, OnlyAnOkAnswerAgreesToAnAutomaticUpdate)
{
    Settings::setValue(Settings::WebTransferTimeout, 1);
    // Status and body both count: ok with status 500 is a refusal. Each row expects one verdict,
    // so a failure is reported as false and not passed over in silence.
    const struct {
        int status;
        const char* body;
        double delay;
        bool agreed;
    } rows[] = {
        {200, "ok", 0, true},
        {200, "OK\n", 0, true},
        {200, "not ok", 0, false},
        {200, "<html><body>ok</body></html>", 0, false},
        {200, "", 0, false},
        {500, "ok", 0, false},
        {200, "ok", 5, false}, // stalled: the transfer time-out refuses
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.body);
        stub.script({rule(WebServiceContext::FirmwareServicePath, row.status, QString::fromLatin1(row.body),
            {{QStringLiteral("delay"), row.delay}})});
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(askFirmwareService(2), QList<bool>{row.agreed});
        // The stalled row must end through the time-out of 1 second: waiting for its body would
        // take 5 seconds and exceed this limit.
        EXPECT_LT(clock.elapsed(), 4000);
    }
}

TEST_F(WebServiceContextTest, InTestModeTheDialogShowsTheAnswerAndSendsAgainOnlyAfterAgreement)
{
    const struct {
        const char* body;
        const char* verdict;
        int followUps;
    } rows[] = {{"ok", "continueAutomaticFirmwareUpdate  yes", 1}, {"refused", "continueAutomaticFirmwareUpdate  no", 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.body);
        stub.script({rule(WebServiceContext::FirmwareServicePath, 200, QString::fromLatin1(row.body))});
        TestDialog dialog;
        WebServiceContext::instance().testMode = true;
        WebServiceContext::instance().postFirmwareRequest({}, {}, {}, 2, &dialog, {});
        WebServiceContext::instance().testMode = false; // the post keeps the mode it was sent in
        // The answer is written in several lines and the verdict comes last, so the wait is for a
        // last line that begins with continue.
        ASSERT_TRUE(waitFor([&] { return !dialog.lines.isEmpty() && dialog.lines.last().startsWith(QStringLiteral("continue")); }, 20000));
        EXPECT_EQ(dialog.lines.last(), QString::fromLatin1(row.verdict));
        EXPECT_TRUE(dialog.lines.join(QString()).contains(QString::fromLatin1(row.body)));
        EXPECT_TRUE(dialog.lines.first().startsWith(QStringLiteral("requestDownloadProgress( "))) << dialog.lines.first().toStdString();
        EXPECT_FALSE(dialog.lines.contains(QStringLiteral("<verdict>")));
        EXPECT_EQ(dialog.followUps, row.followUps);
    }
}

TEST_F(WebServiceContextTest, AnswersToOtherRequestTypesCallNobody)
{
    stub.script({rule(WebServiceContext::FirmwareServicePath, 200, QStringLiteral("ok"))});
    // The helper waits for the transfer to finish and fails the test if it does not, so an empty
    // list means that the request ended and the tool heard nothing.
    EXPECT_TRUE(askFirmwareService(0).isEmpty());
    EXPECT_TRUE(askFirmwareService(1).isEmpty());
    EXPECT_EQ(stub.requests().size(), 2);
}

TEST_F(WebServiceContextTest, AClientDeletedBeforeItsAnswerIsNeverCalled)
{
    // The delay of half a second leaves the answers outstanding while their clients are deleted.
    stub.script({rule(WebServiceContext::FirmwareServicePath, 200, QStringLiteral("ok"), {{QStringLiteral("delay"), 0.5}}),
        rule(WebServiceContext::ChartsRepositoryPath, 200, QStringLiteral("<response action=\"listcharts\"/>"),
            {{QStringLiteral("delay"), 0.5}})});
    EXPECT_TRUE(askFirmwareService(2, true).isEmpty());

    int answers = 0;
    auto step = std::make_unique<QObject>();
    const int before = finished;
    WebServiceContext::instance().postChartListCheck(QStringLiteral("vlt"), step.get(), [&answers](const QByteArray&) { ++answers; });
    step.reset(); // ends the transfer
    ASSERT_TRUE(waitFor([&] { return finished > before; }, 20000));
    // One more round of events, so that a call still queued would be counted before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, 0);
}

TEST_F(WebServiceContextTest, TheChartListCheckHandsTheListToItsLivingClient)
{
    const QString list = QStringLiteral("<response action=\"listcharts\"><chart name=\"A\" date=\"2024-01-01\" id=\"7\"/></response>");
    stub.script({rule(WebServiceContext::ChartsRepositoryPath, 200, list)});
    QObject step;
    QByteArray answer;
    WebServiceContext::instance().postChartListCheck(QStringLiteral("chart"), &step, [&answer](const QByteArray& reply) { answer = reply; });
    // Only the callback fills answer, so text in it marks the arrival.
    ASSERT_TRUE(waitFor([&] { return !answer.isEmpty(); }, 20000));
    EXPECT_EQ(answer, list.toUtf8());
    ASSERT_EQ(stub.requests().size(), 1);
    EXPECT_EQ(tessora::test::WebStub::formOf(stub.requests()[0]), (QStringList{QStringLiteral("action=listcharts"), QStringLiteral("ChartType=chart")}));
}

TEST_F(WebServiceContextTest, NothingIsSentWithoutInternetConnectionOrServer)
{
    stub.script({rule(WebServiceContext::FirmwareServicePath, 200, QStringLiteral("ok"))});
    Settings::setValue(Settings::InternetConnection, false);
    auto verdicts = std::make_shared<QList<bool>>();
    FirmwareTool tool(2, verdicts);
    int answers = 0;
    WebServiceContext::instance().postFirmwareRequest({}, {}, {}, 2, &tool, {});
    WebServiceContext::instance().postChartListCheck({}, &tool, [&answers](const QByteArray&) { ++answers; });

    // Without a server the automatic update is refused; nothing is sent either.
    Settings::setValue(Settings::InternetConnection, true);
    Settings::setValue(Settings::WebMakerServer, QString());
    WebServiceContext::instance().postFirmwareRequest({}, {}, {}, 2, &tool, {});
    ASSERT_TRUE(waitFor([&] { return !verdicts->isEmpty(); }, 5000));
    // Just one entry: the post made offline gave no verdict, while the one without a server gave
    // false.
    EXPECT_EQ(*verdicts, QList<bool>{false});

    // A request that does go out arrives alone.
    trust(stub);
    EXPECT_EQ(askFirmwareService(2), QList<bool>{true});
    // The stub's record covers the whole test, so a single request means that the three posts
    // before it sent nothing.
    EXPECT_EQ(stub.requests().size(), 1);
    EXPECT_EQ(answers, 0);
}

TEST_F(WebServiceContextTest, AServerCertifiedByAnotherIssuerGetsNoRequest)
{
    tessora::test::WebStub stranger(true);
    ASSERT_TRUE(stranger.started());
    stranger.script({rule(WebServiceContext::FirmwareServicePath, 200, QStringLiteral("ok"))});
    // Only the address changes. The extra CA certificate is still that of the fixture's own stub,
    // so the connection to stranger fails before a request is sent, and the tool gets a refusal.
    Settings::setValue(Settings::WebMakerServer, stranger.baseUrl());
    EXPECT_EQ(askFirmwareService(2), QList<bool>{false});
    EXPECT_TRUE(stranger.requests().isEmpty());
}
