// The colour-data service client against the scripted HTTPS stub: what the requests carry, how
// answers end, and the requests that are never sent.
#include "QualifyFixture.h"

#include "spot/GHueledgerReply.h"
#include "spot/GHueledgerWebClient.h"

#include <QDirIterator>
#include <QElapsedTimer>

namespace {

// Sends sign-in and jobs-list requests through the web client and checks the form that reached the
// stub, the status the request ended in and the data read from the answer. run() gives a request
// its own client object, waits for its end and returns the object, from which the tests read
// status and response. Answers are scripted before the request, and an empty stub.requests()
// afterwards proves that nothing arrived. Address, time-out and connection switch come from the
// settings and the key from the environment, so tests change them just before sending.
class QualifyServiceTest : public QualifyFixture {
protected:
    // Runs one request on a fresh client object and waits for its end.
    std::unique_ptr<GHueledgerClientObject> run(const std::function<void(GHueledgerClientObject*)>& send,
        int boundMs = 20000)
    {
        auto client = std::make_unique<GHueledgerClientObject>();
        QSignalSpy finished(client.get(), &GHueledgerClientObject::requestFinished);
        send(client.get());
        // A request that is refused locally can end inside send(), before wait() starts listening.
        // The count is therefore checked first.
        EXPECT_TRUE(finished.count() == 1 || finished.wait(boundMs)) << "the request did not end";
        return client;
    }
    std::unique_ptr<GHueledgerClientObject> signIn(const QString& email = QStringLiteral("me@x"),
        const QString& password = QStringLiteral("secret"))
    {
        return run([&](GHueledgerClientObject* c) { web.login(c, email, password); });
    }
    std::unique_ptr<GHueledgerClientObject> listJobs()
    {
        return run([&](GHueledgerClientObject* c) { web.requestJobsList(c); });
    }
    // Gives an empty list both for an answer without jobs and for a response of another type. A
    // test that must tell them apart has to check the type or the status itself.
    QList<QMap<QString, QString>> jobsOf(const GHueledgerClientObject& client)
    {
        const auto* list = dynamic_cast<const tJobsListData*>(client.response);
        return list ? list->jobs : QList<QMap<QString, QString>>{};
    }

    GHueledgerWebClient web;
};

} // namespace

TEST_F(QualifyServiceTest, TheSignInPostsItsFieldsInOrderWithTheLatinOneDigestOfThePassword)
{
    struct Row {
        QString password;
        const char* digest; // printf %s '<password as Latin-1, "?" for others>' | md5sum
    };
    // The last password hashes as "ab" alone: the zero character ends it and "cd" has no effect.
    const Row rows[] = {
        {QStringLiteral("secret"), "5eb65d433a752f20d1da4eb86c784c8a"},
        {QStringLiteral("pa\u20acs"), "1636b493f8f6db56b93e2ad6b0a56d2a"}, // the euro sign is hashed as "?"
        {QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"), "187ef4436122d1cc2f40dc2b92f0eba0"}, // up to the zero
    };
    answer(signInAnswer());
    for (const Row& row : rows) {
        signIn(QStringLiteral("me@x"), row.password);
        const QJsonObject request = stub.requests().constLast();
        EXPECT_EQ(request["method"].toString(), QStringLiteral("POST"));
        EXPECT_EQ(request["path"].toString(), QStringLiteral("/core/"));
        EXPECT_EQ(request["headers"].toObject()["Accept"].toString(), QStringLiteral("application/xml"));
        // Comparing whole lists also checks the order of the fields and that none was added.
        EXPECT_EQ(tessora::test::WebStub::formOf(request),
            QStringList({QStringLiteral("method=user_login"), QStringLiteral("email=me@x"),
                QStringLiteral("password=") + QLatin1String(row.digest), QStringLiteral("api_key=") + DummyKey}));
    }
}

TEST_F(QualifyServiceTest, TheEmailIsSentAsTypedWithPlusUnencodedAndSpaceAsPercentTwenty)
{
    answer(signInAnswer());
    signIn(QStringLiteral("a+b c@x"));
    // Looks at the raw body, because formOf() undoes the encoding that is checked here.
    EXPECT_TRUE(stub.requests().constLast()["body"].toString().contains(QStringLiteral("&email=a+b%20c@x&")))
        << stub.requests().constLast()["body"].toString().toStdString();
    // Delimiters and a typed "%" arrive as themselves.
    signIn(QStringLiteral("x&y=z%41#"));
    // An unencoded "&" would split the address into two fields, and an unencoded "%41" would
    // arrive as "A". Index 1 is the email, after the method.
    EXPECT_EQ(tessora::test::WebStub::formOf(stub.requests().constLast()).at(1), QStringLiteral("email=x&y=z%41#"));
}

TEST_F(QualifyServiceTest, TheJobsListAsksForFifteenFieldsInOrderAndCarriesNoToken)
{
    answer(signInAnswer());
    // Signing in first means a token has been given out, so its absence from the next request
    // tells something.
    signIn();
    answer(jobsAnswer({}));
    listJobs();
    QStringList expected = {QStringLiteral("method=measurement_jobs")};
    for (const char* field : {"id", "name", "company_id", "user_id", "device_id", "device_type", "systemsetup_id",
             "date_added", "status", "profile_id", "media_id", "printer_id", "filename_reading_lab", "firmware_version",
             "software_version"})
        expected << QStringLiteral("return[]=") + QLatin1String(field);
    expected << QStringLiteral("api_key=") + DummyKey;
    const QJsonObject request = stub.requests().constLast();
    EXPECT_EQ(tessora::test::WebStub::formOf(request), expected);
    EXPECT_FALSE(request["body"].toString().contains(QStringLiteral("t0ken")));
}

TEST_F(QualifyServiceTest, SignInAnswersEndInTheirStatus)
{
    struct Row {
        const char* what;
        int httpStatus;
        QString body;
        int status;
    };
    // Status 2 is a good end, 3 a failed HTTP request and 4 an answer without a usable id and
    // token. The DTD row would give id 42 if its entity were expanded, yet it must end in 4; the
    // last row has a good body, so there the HTTP status alone decides.
    const Row rows[] = {
        {"good", 200, signInAnswer(QStringLiteral("42")), 2},
        {"any root", 200, QStringLiteral("<x><data><token>t0ken</token><id>42</id></data></x>"), 2},
        {"data not a direct child", 200, QStringLiteral("<r><w><data><id>42</id><token>t</token></data></w></r>"), 4},
        {"id not a direct child", 200, QStringLiteral("<r><data><u><id>42</id></u><token>t</token></data></r>"), 4},
        {"no token", 200, QStringLiteral("<r><data><id>42</id></data></r>"), 4},
        {"error answer", 200, QStringLiteral("<r><status>error</status><error>bad login</error></r>"), 4},
        {"not XML", 200, QStringLiteral("Internal trouble"), 4},
        {"a DTD", 200, QStringLiteral("<!DOCTYPE r [<!ENTITY e \"42\">]><r><data><id>&e;</id><token>t</token></data></r>"), 4},
        {"HTTP 500", 500, signInAnswer(QStringLiteral("42")), 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        answer(row.body, row.httpStatus);
        const auto client = signIn();
        EXPECT_EQ(client->kind, GHueledgerClientObject::SignIn);
        EXPECT_EQ(client->status, row.status);
        // Once the request has ended, the client object no longer holds on to its network reply.
        EXPECT_EQ(client->reply, nullptr);
        const auto* auth = dynamic_cast<const tAuthData*>(client->response);
        // The response has sign-in data exactly when the status is 2, so a failed request leaves
        // no half-filled data behind.
        ASSERT_EQ(auth != nullptr, row.status == 2);
        if (auth) {
            EXPECT_EQ(auth->id, QStringLiteral("42"));
            EXPECT_EQ(auth->token, QStringLiteral("t0ken"));
        }
    }
}

TEST_F(QualifyServiceTest, JobsAnswersBecomeJobsInAnswerOrder)
{
    answer(jobsAnswer(fullItem(1, QStringLiteral("first")) + fullItem(2, QStringLiteral("second"))
        + fullItem(3, QStringLiteral("third"))));
    auto client = listJobs();
    EXPECT_EQ(client->status, 2);
    auto jobs = jobsOf(*client);
    ASSERT_EQ(jobs.size(), 3);
    EXPECT_EQ(jobs[2].value(QStringLiteral("name")), QStringLiteral("third"));
    EXPECT_EQ(jobs[0].size(), 15);

    // An item inside another item's field is a job as well; a twice-given field keeps the later text.
    answer(jobsAnswer(QStringLiteral("<item><name>outer</name><status>a</status><note><item><name>inner</name></item>"
                                     "</note><status>b</status></item>")));
    client = listJobs();
    jobs = jobsOf(*client);
    ASSERT_EQ(jobs.size(), 2);
    // The outer job's status is first "a", then "b" after the nested item, and the later text
    // stays. Its note takes in the text of the item inside, and that item follows as the second
    // job.
    EXPECT_EQ(jobs[0].value(QStringLiteral("status")), QStringLiteral("b"));
    EXPECT_EQ(jobs[0].value(QStringLiteral("note")), QStringLiteral("inner"));
    EXPECT_EQ(jobs[1].value(QStringLiteral("name")), QStringLiteral("inner"));

    answer(jobsAnswer({}));
    client = listJobs();
    EXPECT_EQ(client->status, 2);
    // An empty list is still a good answer. The type is checked because jobsOf() would also be
    // empty without a response.
    ASSERT_NE(dynamic_cast<const tJobsListData*>(client->response), nullptr);
    EXPECT_TRUE(jobsOf(*client).isEmpty());

    answer(QStringLiteral("<response><status>error</status></response>"));
    // Without a data element the answer is an error and not an empty jobs list.
    EXPECT_EQ(listJobs()->status, 4);
}

TEST_F(QualifyServiceTest, NothingIsSentWithoutInternetConnectionAndTheRequestEndsAtOnce)
{
    // A good answer stands ready, so a request that did go out would end in success and be
    // noticed.
    answer(signInAnswer());
    Settings::setValue(Settings::InternetConnection, false);
    QElapsedTimer timer;
    timer.start();
    const auto client = signIn(QStringLiteral("me@x"), QStringLiteral("secret"));
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_EQ(client->status, GHueledgerClientObject::NetworkError);
    EXPECT_EQ(listJobs()->status, GHueledgerClientObject::NetworkError);
    EXPECT_TRUE(stub.requests().isEmpty());
}

TEST_F(QualifyServiceTest, AnAddressWithoutTlsOrAMissingKeySendsNothing)
{
    answer(signInAnswer());
    // The stub's own port with http, so the scheme is what stops the request and not a missing
    // server.
    Settings::setValue(Settings::WebColourDataService, QStringLiteral("http://127.0.0.1:%1").arg(stub.port()));
    EXPECT_EQ(signIn()->status, GHueledgerClientObject::NetworkError);
    // The good address is put back, so that the second refusal can come from the key alone.
    Settings::setValue(Settings::WebColourDataService, stub.baseUrl());
    qputenv("TESSORA_HUELEDGER_API_KEY", "not a key");
    EXPECT_EQ(signIn()->status, GHueledgerClientObject::NetworkError);
    EXPECT_TRUE(stub.requests().isEmpty());
}

TEST_F(QualifyServiceTest, AServerOfAnotherAuthorityIsRefused)
{
    tessora::test::WebStub stranger(true);
    ASSERT_TRUE(stranger.started());
    // The settings still name the certificate file of the first stub, so this server's certificate
    // has no known issuer.
    Settings::setValue(Settings::WebColourDataService, stranger.baseUrl());
    EXPECT_EQ(signIn()->status, GHueledgerClientObject::NetworkError);
    // The connection has to end before the form is sent, since the form carries the key and the
    // password digest.
    EXPECT_TRUE(stranger.requests().isEmpty());
}

TEST_F(QualifyServiceTest, ASilentServerEndsInANetworkErrorAfterTheTransferTimeOut)
{
    Settings::setValue(Settings::WebTransferTimeout, 1);
    answer(signInAnswer(), 200, 4.0);
    QElapsedTimer timer;
    timer.start();
    const auto client = signIn();
    EXPECT_EQ(client->status, GHueledgerClientObject::NetworkError);
    // The stub holds its answer back for 4 s and the time-out is 1 s. Ending before 3.9 s shows
    // that the time-out ended the request, not the answer.
    EXPECT_LT(timer.elapsed(), 3900);
}

TEST_F(QualifyServiceTest, NeitherTheKeyNorThePasswordIsWrittenAnywhere)
{
    answer(signInAnswer());
    signIn(QStringLiteral("me@x"), QStringLiteral("hunter2-secret"));
    answer(QStringLiteral("trouble"), 500);
    signIn(QStringLiteral("me@x"), QStringLiteral("hunter2-secret"));
    // The third sign-in takes another way out: after a success and an HTTP error, an address
    // without TLS, for which nothing is sent.
    Settings::setValue(Settings::WebColourDataService, QStringLiteral("http://127.0.0.1:1"));
    signIn(QStringLiteral("me@x"), QStringLiteral("hunter2-secret"));
    // The digest is what the service receives in place of the password, so it must not be written
    // down either.
    const QByteArray digest = GHueledgerWebClient::passwordDigest(QStringLiteral("hunter2-secret"));
    int files = 0;
    // Hidden files and subfolders are included, because settings and logs commonly lie in folders
    // that start with a dot.
    QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QByteArray bytes = file.readAll();
        ++files;
        EXPECT_FALSE(bytes.contains(DummyKey)) << file.fileName().toStdString();
        EXPECT_FALSE(bytes.contains("hunter2")) << file.fileName().toStdString();
        EXPECT_FALSE(bytes.contains(digest)) << file.fileName().toStdString();
    }
    // Without this count an empty home folder would pass, as the loop would have checked nothing.
    EXPECT_GT(files, 0) << "the settings file and the error log at least";
}
