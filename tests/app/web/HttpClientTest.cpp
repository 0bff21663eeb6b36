// The program's HTTP client over the transport plugin, against the HTTPS stub: what a reply tells
// and in which order, replies and clients that go away mid-transfer, a redirect left to the caller,
// and a transport that cannot be loaded.
#include "WebTestHome.h"

#include "web/HttpTransportModule.h"
#include "web/WebAccess.h"

#include "http/HttpClient.h"
#include "http/HttpReply.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

namespace {

class HttpClientTest : public WebTestHome {
protected:
    HttpRequest request(const QString& path) const { return WebAccess::request(QUrl(stub.baseUrl() + path)); }

    // A rule whose answer waits until release() (the stub has logged the request by then).
    QJsonObject heldRule(const QString& path)
    {
        // The stub holds the answer back for as long as the file named here does not exist.
        return rule(path, 200, QStringLiteral("late"), {{QStringLiteral("hold"), releaseFile()}});
    }
    // The folder is new for each test, so a release in one test cannot free the held answer of
    // another.
    QString releaseFile() const { return holds.filePath(QStringLiteral("release")); }
    // Opening for writing creates the file, and its existence is the whole signal; nothing is
    // written to it.
    void release() const
    {
        QFile file(releaseFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Waits until the stub has the request, so that its transfer runs.
    void waitUntilReceived(int count) const
    {
        // The count is the total in the stub's log, not the number of requests since the last
        // call.
        ASSERT_TRUE(waitFor([&] { return stub.requests().size() >= count; }, 20000));
    }

    HttpClient client{&HttpTransportModule::factory};
    QTemporaryDir holds;
};

TEST_F(HttpClientTest, AnAnswerReachesTheClientFirstThenTheReplyWithStatusHeadersAndBody)
{
    stub.script({rule(QStringLiteral("/a"), 201, QStringLiteral("made"),
        {{QStringLiteral("headers"), QJsonObject{{QStringLiteral("X-Answer"), QStringLiteral("yes")}}}})});
    QStringList heard;
    // The client's listener is connected before the request and the reply's own only after post()
    // has returned; the order found in the list is therefore that of the signals.
    QObject::connect(&client, &HttpClient::finished, &client, [&](HttpReply*) { heard << QStringLiteral("client"); });
    HttpRequest asked = request(QStringLiteral("/a"));
    // Header names are matched without regard to case, so the second call replaces the first value
    // instead of adding a header.
    asked.setHeader("SOAPAction", "first");
    asked.setHeader("soapaction", "\"urn:qc#Call\""); // one header, the last value
    HttpReply* reply = client.post(asked, QByteArray("body"));
    QObject::connect(reply, &HttpReply::finished, reply, [&] { heard << QStringLiteral("reply"); });
    ASSERT_TRUE(waitFor([&] { return reply->isFinished(); }, 20000));

    EXPECT_EQ(heard, (QStringList{QStringLiteral("client"), QStringLiteral("reply")}));
    EXPECT_EQ(reply->error(), HttpReply::NoError) << reply->errorString().toStdString();
    EXPECT_EQ(reply->httpStatus(), 201);
    // Reading ignores case too: the stub sends X-Answer and both spellings find it.
    EXPECT_TRUE(reply->hasRawHeader("x-answer"));
    EXPECT_EQ(reply->rawHeader("X-Answer"), "yes");
    EXPECT_EQ(reply->readAll(), "made");
    ASSERT_EQ(stub.requests().size(), 1);
    const QJsonObject headers = stub.requests()[0]["headers"].toObject();
    // Keys of a JSON object are case-sensitive, so the last value must stand in the log under the
    // spelling SOAPAction.
    EXPECT_EQ(headers["SOAPAction"].toString(), QStringLiteral("\"urn:qc#Call\""));
    EXPECT_EQ(stub.requests()[0]["body"].toString(), QStringLiteral("body"));
}

TEST_F(HttpClientTest, ARedirectIsLeftToTheCaller)
{
    // The target has a rule of its own, so a client that followed the redirect would succeed and
    // show up as a second request in the log.
    stub.script({rule(QStringLiteral("/moved"), 302, QString(), {{QStringLiteral("redirect"), QStringLiteral("/elsewhere")}}),
        rule(QStringLiteral("/elsewhere"), 200, QStringLiteral("there"))});
    HttpReply* reply = client.get(request(QStringLiteral("/moved")));
    ASSERT_TRUE(waitFor([&] { return reply->isFinished(); }, 20000));
    // The target is relative, as the stub gave it; a caller that wants to follow has to resolve it
    // against the address it asked for.
    EXPECT_EQ(reply->redirectTarget(), QUrl(QStringLiteral("/elsewhere")));
    EXPECT_EQ(stub.requests().size(), 1) << "the redirect was not followed";
}

TEST_F(HttpClientTest, AReplyMayDeleteItselfFromItsOwnFinishedOrBeAbortedMidTransfer)
{
    ASSERT_TRUE(holds.isValid());
    stub.script({heldRule(QStringLiteral("/slow")), rule(QStringLiteral("/quick"), 200, QStringLiteral("ok"))});

    // Aborted while the server holds the answer: finished comes before abort() returns.
    HttpReply* aborted = client.get(request(QStringLiteral("/slow")));
    // Without this wait abort() might come before the request has reached the server and would not
    // test a running transfer.
    waitUntilReceived(1);
    int errors = 0;
    // Counted without running the event loop afterwards, so the error too has to be signalled,
    // exactly once, before abort() returns.
    QObject::connect(aborted, &HttpReply::errorOccurred, aborted, [&](int) { ++errors; });
    EXPECT_TRUE(aborted->isRunning());
    aborted->abort();
    EXPECT_TRUE(aborted->isFinished());
    EXPECT_FALSE(aborted->isRunning());
    EXPECT_EQ(aborted->error(), HttpReply::OperationCanceledError);
    EXPECT_EQ(errors, 1);
    delete aborted;

    // Deleted at once by its own listener; the client's signal came first and stays harmless.
    QPointer<HttpReply> quick = client.get(request(QStringLiteral("/quick")));
    // The sender is destroyed while it is still emitting, so the code that emits must not touch
    // the reply afterwards. The pointer turns null, which ends the wait below.
    QObject::connect(quick, &HttpReply::finished, [&quick] { delete quick.data(); });
    ASSERT_TRUE(waitFor([&] { return quick.isNull(); }, 20000));
    // Lets the stub finish the answer to /slow, which it still holds although that reply is long
    // gone.
    release();
}

TEST_F(HttpClientTest, AClientGoneMidTransferTellsNobody)
{
    ASSERT_TRUE(holds.isValid());
    stub.script({heldRule(QStringLiteral("/slow"))});
    // Held by pointer so that the test can destroy the client in the middle of the transfer.
    auto owner = std::make_unique<HttpClient>(&HttpTransportModule::factory);
    QPointer<HttpReply> reply = owner->get(request(QStringLiteral("/slow")));
    int finished = 0;
    // The context is the fixture's client, which outlives the owner, so a signal sent while the
    // owner is torn down would still be counted.
    QObject::connect(reply, &HttpReply::finished, &client, [&] { ++finished; });
    waitUntilReceived(1);
    owner.reset();
    EXPECT_TRUE(reply.isNull()) << "the client's replies go with it";
    // The answer is let go only after the client is gone, and pending events are then run, so that
    // a late callback has its chance to show itself.
    release();
    QCoreApplication::processEvents();
    EXPECT_EQ(finished, 0);
}

TEST_F(HttpClientTest, WithoutTheTransportEveryRequestFailsWithTheReasonAndNothingIsSent)
{
    int asked = 0;
    // In place of the plugin's factory stands a function that returns null and fills in the
    // reason, as a failed load would.
    HttpClient stranded([&asked](QString& reason) -> HttpTransportFactory* {
        ++asked;
        reason = QStringLiteral("libtessora_httptransport.so: cannot open shared object file");
        return nullptr;
    });
    QStringList heard;
    QObject::connect(&stranded, &HttpClient::finished, &stranded, [&](HttpReply*) { heard << QStringLiteral("client"); });
    // Even without a transport the caller gets a reply object, and its failure comes later through
    // the usual signals.
    HttpReply* first = stranded.get(request(QStringLiteral("/a")));
    QObject::connect(first, &HttpReply::finished, first, [&] { heard << QStringLiteral("reply"); });
    EXPECT_FALSE(first->isFinished()) << "the caller connects before the end comes";
    HttpReply* second = stranded.post(request(QStringLiteral("/b")), QList<HttpFormPart>{{"form-data; name=\"a\"", {}, "1"}});
    ASSERT_TRUE(waitFor([&] { return first->isFinished() && second->isFinished(); }, 20000));

    // Three entries for two replies: the first gives client and reply, while the second has no
    // listener of its own and gives only client.
    EXPECT_EQ(heard, (QStringList{QStringLiteral("client"), QStringLiteral("reply"), QStringLiteral("client")}))
        << "each reply's end, the client first";
    // The failed load is remembered, so the second request does not try again.
    EXPECT_EQ(asked, 1) << "asked once per client";
    for (HttpReply* reply : {first, second}) {
        EXPECT_EQ(reply->error(), HttpReply::UnknownNetworkError);
        EXPECT_TRUE(reply->errorString().contains(QStringLiteral("cannot open shared object file")))
            << reply->errorString().toStdString();
        EXPECT_TRUE(reply->readAll().isEmpty());
    }
    EXPECT_TRUE(stub.requests().isEmpty());
}

} // namespace
