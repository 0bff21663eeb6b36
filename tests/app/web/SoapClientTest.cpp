// The colour-QC client in its own thread against the scripted HTTPS stub: what goes on the wire,
// how answers, faults and silence come back, and that nothing leaves without TLS trust or while
// the internet connection is off.
#include "WebTestHome.h"

#include "foundation/Utils.h"
#include "soap/SoapHttpTransport.h"
#include "web/HttpTransportModule.h"
#include "web/SoapManager.h"
#include "web/WebAccess.h"

#include <kandrel/settings.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QThread>

namespace {

// The text of one element of a logged request body.
QString element(const QJsonObject& request, const QString& name)
{
    // The part before the closing bracket lets attributes such as xsi:type pass. The first match
    // counts, entities stay as they were written, and an element that is missing gives an empty
    // string, just like an empty one.
    const QRegularExpression pattern(QStringLiteral("<%1[^>]*>([^<]*)</%1>").arg(name));
    return pattern.match(request.value(QStringLiteral("body")).toString()).captured(1);
}

// Gives a reference value made by system tools rather than by the program's own code. The exit
// code is not looked at: a failed command shows only by its output, so callers compare with
// something that is not empty.
QString shell(const QString& script)
{
    QProcess sh;
    sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
    sh.waitForFinished(30000);
    return QString::fromUtf8(sh.readAllStandardOutput()).trimmed();
}

} // namespace

// The client lives in its own thread while the tests run in the main one. Its public fields are
// shared between the two, so tests read and write them with its mutex held; its results come as
// signals or through the blocking wait in askList().
class SoapClientTest : public WebTestHome {
protected:
    void SetUp() override
    {
        WebTestHome::SetUp();
        // Written before the client exists, so it finds the stub's address whenever it reads the
        // setting.
        Settings::setValue(Settings::WebColourQcUrl, stub.baseUrl() + QStringLiteral("/api"));
        // Made without a parent, because Qt does not move an object that has one to another
        // thread.
        client = new SoapManager;
        client->moveToThread(&thread);
        // Qt still carries out deferred deletions when a thread finishes, so the client is
        // destroyed in the thread it lives in.
        QObject::connect(&thread, &QThread::finished, client, &QObject::deleteLater);
        thread.start();
    }
    void TearDown() override
    {
        // wait() must follow quit(): a QThread may not be destroyed while it runs, and once it
        // returns the client has been deleted as well.
        thread.quit();
        thread.wait();
    }

    // The usual service: the API at /qc, an account with 3 of 10 uploads used.
    QJsonArray service(const QJsonArray& more = {}) const
    {
        // The caller's rules go in front of the usual ones, so that a special answer for a method
        // wins over the one appended below.
        QJsonArray rules = more;
        rules.append(call("Get_API_URL", stub.baseUrl() + QStringLiteral("/qc")));
        rules.append(call("GetSubscriptionInfo", QStringLiteral("{\"UploadsUsed\":\"3\",\"UploadsLimit\":\"10\"}")));
        rules.append(call("SendFile", QStringLiteral("true")));
        return rules;
    }
    static QJsonObject call(const char* name, const QString& result)
    {
        return tessora::test::WebStub::soapCall(QLatin1String(name), result);
    }
    // Hides the base class's helper of the same name. With an empty path the key is removed
    // altogether, and the rule then answers whichever path is asked for.
    static QJsonObject rule(const QString& path, int status, const QString& body, QJsonObject more = {})
    {
        QJsonObject r = WebTestHome::rule(path, status, body, more);
        if (path.isEmpty())
            r.remove(QStringLiteral("path"));
        return r;
    }

    // Asks for a list from this thread as the file-settings page does; false when nothing came.
    bool askList(const char* slot, int waitMs = 20000)
    {
        // Has to come before the call is queued: the client's thread may answer before this one
        // has reached the wait.
        client->prepareRequest();
        // The slot runs in the client's thread, while this thread blocks. True means that an end
        // was reported, not that it was a good one: a failed request returns true as well and
        // leaves its reason in the error text.
        QMetaObject::invokeMethod(client, slot, Qt::QueuedConnection);
        return client->waitForAnswer(waitMs);
    }
    // Takes the mutex itself, so tests call it before they lock the mutex for other fields.
    QString errorText()
    {
        QMutexLocker locker(&client->mutex);
        return client->errorText;
    }
    // Everything the program's logs hold.
    QString logs() const
    {
        QString all;
        // Read afresh on each call, so the text holds what was logged since the start of the test
        // and not only the last request. A file that cannot be opened is skipped.
        const QDir folder(Utils::GetDataFolder() + QStringLiteral("/Log"));
        for (const QString& name : folder.entryList(QDir::Files)) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                all += QString::fromLatin1(file.readAll());
        }
        return all;
    }

    QThread thread;
    // Not deleted by the fixture: the thread's end does that, and after TearDown() the pointer no
    // longer points to an object.
    SoapManager* client = nullptr;
};

TEST_F(SoapClientTest, SignsInAtTheApiUrlAndShowsTheAllowance)
{
    stub.script(service());
    QSignalSpy moved(client, &SoapManager::writeUrlSettings);
    QSignalSpy labels(client, &SoapManager::updateCloudInformationLabels);
    // False as the last argument asks for a real sign-in; true, as in the next test, only checks
    // the account.
    client->connectAccount(QStringLiteral("press-room"), QStringLiteral("pw"), false);
    ASSERT_TRUE(waitFor([&] { return labels.size() > 0; }, 20000));
    EXPECT_EQ(labels.at(0).at(0).toBool(), true);
    EXPECT_EQ(labels.at(0).at(1).toString(), "Connected");
    EXPECT_EQ(labels.at(0).at(2).toString(), "3 / 10");
    // The new address must have been announced before the labels, since nothing more is waited for
    // here.
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved.at(0).at(0).toString(), stub.baseUrl() + "/qc");

    const QList<QJsonObject> sent = stub.requests();
    // The first request goes to the configured address, and its answer names the address the
    // second one goes to.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].value("path").toString(), "/api");
    EXPECT_TRUE(sent[0].value("body").toString().contains("<Get_API_URL")) << sent[0].value("body").toString().toStdString();
    EXPECT_EQ(sent[0].value("headers").toObject().value("Content-Type").toString(), "text/xml;charset=utf-8");
    EXPECT_EQ(sent[1].value("path").toString(), "/qc");
    EXPECT_TRUE(sent[1].value("body").toString().contains("<GetSubscriptionInfo"));
    EXPECT_EQ(element(sent[0], "Username"), "press-room");
    // printf is used since echo would add a line break and so change the digest.
    const QString digest = shell(QStringLiteral("printf %s pw | sha256sum | cut -d' ' -f1"));
    // SHA-256 in hex has 64 digits. Without this check a failed command would give an empty
    // string, which equals what element() returns for a missing element.
    EXPECT_EQ(digest.size(), 64);
    EXPECT_EQ(element(sent[0], "Password"), digest);
    // The password itself never leaves, and no request reaches the logs.
    for (const QJsonObject& request : sent)
        EXPECT_FALSE(request.value("body").toString().contains(">pw<"));
    // The digest is part of the sign-in request, so finding it in a log would mean that the
    // request was logged.
    EXPECT_FALSE(logs().contains(digest));
    EXPECT_TRUE(logs().contains("GetSubscriptionInfoResponse")) << "answers are logged";
}

TEST_F(SoapClientTest, AnAccountCheckReportsValidityAndStoresNothing)
{
    // The refusal comes as an ordinary answer with an error text in it, not as a SOAP fault, and
    // it stands before the usual rule for the same method.
    stub.script(service({call("Get_API_URL", QStringLiteral("E: unknown user"))}));
    QSignalSpy validity(client, &SoapManager::accountValidity);
    client->connectAccount(QStringLiteral("nobody"), QStringLiteral("x"), true);
    ASSERT_TRUE(waitFor([&] { return validity.size() > 0; }, 20000));
    EXPECT_FALSE(validity.at(0).at(0).toBool());
    EXPECT_EQ(errorText(), "Invalid username or password");

    stub.script(service());
    client->connectAccount(QStringLiteral("press-room"), QStringLiteral("pw"), true);
    // The spy still holds the first result, so the second check is the entry at index 1.
    ASSERT_TRUE(waitFor([&] { return validity.size() > 1; }, 20000));
    EXPECT_TRUE(validity.at(1).at(0).toBool());
    QMutexLocker locker(&client->mutex);
    // The check succeeded and the service named /qc, yet account and address are as they were
    // before.
    EXPECT_EQ(client->account, "");
    EXPECT_EQ(client->url, stub.baseUrl() + "/api");
}

TEST_F(SoapClientTest, UploadsTheFileAsBase64)
{
    stub.script(service());
    const QString path = home.filePath(QStringLiteral("job 1.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray bytes;
    // 3000 bytes of every value, NUL included. As 3000 is a multiple of 3, they make 4000 base64
    // characters without padding.
    for (int i = 0; i < 3000; ++i)
        bytes.append(char(i * 7 % 256));
    file.write(bytes);
    // Closed before the upload, because the client opens the file by its path and has to find all
    // bytes on the disk.
    file.close();
    {
        QMutexLocker locker(&client->mutex);
        // Stands in for a sign-in, which would have stored this address. The inner block gives the
        // mutex back before the client needs it.
        client->url = stub.baseUrl() + QStringLiteral("/qc");
    }
    QSignalSpy uploaded(client, &SoapManager::fileUploaded);
    QSignalSpy labels(client, &SoapManager::updateCloudInformationLabels);
    client->uploadMeasurementPrint(QStringLiteral("wf-7"), path, QStringLiteral("job 1.txt"));
    // The labels are refreshed after the upload, so once they arrive the upload's own signal must
    // be there too.
    ASSERT_TRUE(waitFor([&] { return labels.size() > 0; }, 20000));
    ASSERT_EQ(uploaded.size(), 1);
    EXPECT_TRUE(uploaded.at(0).at(0).toBool());
    // With the address already set no sign-in comes first, so the upload is request 0.
    const QJsonObject sent = stub.requests().at(0);
    EXPECT_EQ(element(sent, "Trackname"), "wf-7");
    EXPECT_EQ(element(sent, "Filename"), "job 1.txt");
    QFile encoded(home.filePath(QStringLiteral("sent.b64")));
    ASSERT_TRUE(encoded.open(QIODevice::WriteOnly));
    encoded.write(element(sent, "Base64string").toLatin1());
    encoded.close();
    // The word is printed only if cmp finds no difference between the decoded text and the file.
    // The quotes are needed for the space in the file name.
    EXPECT_EQ(shell(QStringLiteral("base64 -d '%1' | cmp - '%2' && echo same").arg(encoded.fileName(), path)), "same");
}

// Faults of every kind: the error text for a waiting thread, and the endpoint forgotten so the next
// sign-in starts at the configured address again.
TEST_F(SoapClientTest, FaultsFailTheWaiterAndResetTheEndpoint)
{
    struct Case {
        const char* what;
        QJsonObject rule;
        const char* logged;
    };
    // The 500 carries a well-formed answer, so the status alone has to make it fail; the other two
    // come with status 200, so there the body has to.
    const Case cases[] = {
        {"server error", rule(QString(), 500, tessora::test::WebStub::soapAnswer("TrackList", "[]")), "Network transport error"},
        {"not XML", rule(QString(), 200, QStringLiteral("<html>busy")), "XML parse error"},
        {"service fault", rule(QString(), 200, QStringLiteral(
            "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body><SOAP-ENV:Fault>"
            "<faultcode>SOAP-ENV:Server</faultcode><faultstring>down</faultstring></SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>")),
            "down"},
    };
    for (const Case& c : cases) {
        stub.script({c.rule});
        {
            QMutexLocker locker(&client->mutex);
            // Set again in each round, since the fault of the round before has emptied it.
            client->url = stub.baseUrl() + QStringLiteral("/qc");
        }
        // True although the request failed: a fault must wake the waiting thread at once and not
        // leave it to its time limit.
        ASSERT_TRUE(askList("getTrackList")) << c.what;
        EXPECT_EQ(errorText(), "Cloud connection failed.") << c.what;
        EXPECT_TRUE(logs().contains(QLatin1String(c.logged))) << c.what;
        // Locked only now, because errorText() above takes the same mutex.
        QMutexLocker locker(&client->mutex);
        EXPECT_EQ(client->url, "") << c.what;
    }
    // A 500's body is not read: its answer text never reached the log.
    EXPECT_FALSE(logs().contains("TrackListResponse"));

    stub.script(service());
    QSignalSpy labels(client, &SoapManager::updateCloudInformationLabels);
    client->connectAccount(QStringLiteral("press-room"), QStringLiteral("pw"), false);
    ASSERT_TRUE(waitFor([&] { return labels.size() > 0; }, 20000));
    // New rules do not clear the stub's log. The three cases fill 0 to 2, so 3 is the first
    // request of this sign-in, and it goes to the configured address again.
    EXPECT_EQ(stub.requests().at(3).value("path").toString(), "/api");
    EXPECT_TRUE(stub.requests().at(3).value("body").toString().contains("<Get_API_URL"));

    // Once an API URL has come, a fault points at the account.
    stub.script({rule(QString(), 500, QString())});
    // The sign-in above has stored the address /qc, which is why the same server error now gives
    // the longer text.
    ASSERT_TRUE(askList("getTrackList"));
    EXPECT_EQ(errorText(), "Cloud connection failed. Check username and password.");
}

TEST_F(SoapClientTest, AWaitingThreadGetsTheListsOrAClearFailure)
{
    struct Case {
        const char* what;
        const char* result;
        QStringList devices;
        const char* error;
    };
    // P1 occurs twice but is listed once, with its tracks A and C in the order they came. An empty
    // list is a good answer without an error, while an object is valid JSON yet fails just like
    // text that is no JSON at all.
    const Case cases[] = {
        {"two devices", R"([{"Device":"P1","TrackName":"A","TrackWorkflowName":"wa"},{"Device":"P2","TrackName":"B","TrackWorkflowName":"wb"},)"
                        R"({"Device":"P1","TrackName":"C","TrackWorkflowName":"wc"}])",
            {"P1", "P2"}, ""},
        {"empty", "[]", {}, ""},
        {"object", R"({"Device":"P1"})", {}, "The colour-QC service sent an answer that could not be read."},
        {"not JSON", "oops", {}, "The colour-QC service sent an answer that could not be read."},
    };
    for (const Case& c : cases) {
        stub.script({call("TrackList", QLatin1String(c.result))});
        QStringList devices;
        SoapManager::TrackMap tracks;
        bool answered = false;
        QString error;
        // Another thread blocks on the client's condition, as the file-settings page does.
        std::unique_ptr<QThread> waiter(QThread::create([&] {
            answered = askList("getTrackList");
            // The fields are copied under the mutex into the test's variables, which are read only
            // after this thread has ended and so need no lock.
            QMutexLocker locker(&client->mutex);
            devices = client->devicesList;
            tracks = client->tracksMap;
            error = client->errorText;
        }));
        waiter->start();
        // This blocks the main thread's event loop, so the client has to do its work without it.
        // The limit is longer than the 20 seconds in askList(), so a missing answer shows as false
        // in the check below.
        ASSERT_TRUE(waiter->wait(30000)) << c.what;
        EXPECT_TRUE(answered) << c.what;
        EXPECT_EQ(devices, c.devices) << c.what;
        EXPECT_EQ(error, QLatin1String(c.error)) << c.what;
        if (!devices.isEmpty()) {
            const QList<SoapManager::NamePair> expected{{"A", "wa"}, {"C", "wc"}};
            EXPECT_EQ(tracks.value("P1"), expected);
        }
    }
}

TEST_F(SoapClientTest, AStalledServiceFailsAfterTheTransferTimeOut)
{
    Settings::setValue(Settings::WebTransferTimeout, 2);
    QJsonObject stalled = call("TrackList", "[]");
    // The limits are staggered: the transfer is to end at 2, the test allows 12 seconds, the
    // waiting thread 15, and the stub answers only after 20. Neither the waiter's own limit nor
    // the late answer can thus pass for the time-out.
    stalled.insert(QStringLiteral("delay"), 20.0);
    stub.script({stalled});
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(askList("getTrackList", 15000));
    EXPECT_LT(timer.elapsed(), 12000);
    EXPECT_EQ(errorText(), "Cloud connection failed.");
}

TEST_F(SoapClientTest, NothingLeavesWithoutInternetOrTrustOrAnAddress)
{
    stub.script(service());
    Settings::setValue(Settings::InternetConnection, false);
    client->connectAccount(QStringLiteral("press-room"), QStringLiteral("pw"), false);
    // An empty call that blocks until the client's thread has worked through what was queued
    // before it, so a request from connectAccount() would have been started by now. Called from
    // the client's own thread it would lock up.
    QMetaObject::invokeMethod(client, [] {}, Qt::BlockingQueuedConnection);
    // With the connection switched off nobody wakes the waiter, so it runs into its limit; this is
    // why the limit is short.
    EXPECT_FALSE(askList("getTrackList", 1500));
    EXPECT_TRUE(stub.requests().isEmpty());
    Settings::setValue(Settings::InternetConnection, true);

    tessora::test::WebStub stranger(true);
    ASSERT_TRUE(stranger.started());
    stranger.script(service());
    {
        QMutexLocker locker(&client->mutex);
        client->url = stranger.baseUrl() + QStringLiteral("/qc");
    }
    // The failed handshake is handled like other transport faults: the waiter is woken, and the
    // address is forgotten.
    ASSERT_TRUE(askList("getTrackList"));
    EXPECT_EQ(errorText(), "Cloud connection failed.");
    EXPECT_TRUE(stranger.requests().isEmpty());

    // As the fault above has emptied the client's address, the next request falls back to this
    // setting and finds nothing there.
    Settings::setValue(Settings::WebColourQcUrl, QString());
    ASSERT_TRUE(askList("getTrackList", 5000));
    EXPECT_EQ(errorText(), "The colour-QC service is not configured.");
    EXPECT_TRUE(stub.requests().isEmpty());
}

// Only the connected instrument's targets: its model ends the instrument name, its serial number
// matches exactly; with no instrument connected the list is empty.
TEST_F(SoapClientTest, InstrumentTargetsOfTheConnectedInstrumentOnly)
{
    // Asked for at run time, so that the entries fit whatever serial number is reported where the
    // test runs.
    const QString serial = QString::fromLatin1(Zudiruv_Get_s_pSerialNumber2());
    // Only T1 fits. T2 has one character too many in its serial number, and T3 has the right
    // serial number but a name that goes on after the model.
    const QString entries = QStringLiteral(
        R"([{"InstrumentName":"Press QMX vq","InstrumentSerial":"%1","TargetName":"T1","ITWorkflowName":"w1"},)"
        R"({"InstrumentName":"Press QMX vq","InstrumentSerial":"%1x","TargetName":"T2","ITWorkflowName":"w2"},)"
        R"({"InstrumentName":"QMX vq 2","InstrumentSerial":"%1","TargetName":"T3","ITWorkflowName":"w3"}])")
                                .arg(serial);
    stub.script({call("InstrumentTargetList", entries)});
    // Every name ends with the empty string, so the empty model needs a case of its own in the
    // client. Coming second, it also shows that the targets of the first round are cleared.
    for (const QString& model : {QStringLiteral("QMX vq"), QString()}) {
        SoapManager::setConnectedModel(model);
        ASSERT_TRUE(askList("getInstrumentTargetList"));
        QMutexLocker locker(&client->mutex);
        const QList<SoapManager::NamePair> expected = model.isEmpty() ? QList<SoapManager::NamePair>{} : QList<SoapManager::NamePair>{{"T1", "w1"}};
        EXPECT_EQ(client->instrumentTargets, expected) << model.toStdString();
        // An empty result still counts as a reply.
        EXPECT_TRUE(client->replyReceived);
    }
    // The model belongs to the class, not to one client, and would otherwise stay set for later
    // tests in the same process.
    SoapManager::setConnectedModel(QString());
}

// The transport alone: an http endpoint still goes out over https, and a 404 whose body is a SOAP
// answer keeps that answer with a client fault after it.
TEST_F(SoapClientTest, TheTransportKeepsAnErrorStatusAnswerAndAddsAClientFault)
{
    // Used directly in the test's thread, with the checks and factories it needs handed in as
    // functions.
    SoapHttpTransport transport({&WebAccess::internetAllowed, &WebAccess::request, &HttpTransportModule::factory});
    transport.setHost(QStringLiteral("http://127.0.0.1:%1/ignored").arg(stub.port()));
    EXPECT_EQ(transport.endpoint().scheme(), "https");
    EXPECT_EQ(transport.endpoint().port(), stub.port());
    transport.setHost(QStringLiteral("qc.example.invalid"));
    // The argument is the port returned when the address names none, so this holds whether 443 is
    // written out or left open.
    EXPECT_EQ(transport.endpoint().port(443), 443);

    transport.setHost(stub.baseUrl());
    QJsonObject missing = call("TrackList", QStringLiteral("[]"));
    missing.insert(QStringLiteral("status"), 404);
    stub.script({missing});
    // The signal is overloaded, and the empty qOverload picks the form without arguments.
    QSignalSpy ready(&transport, qOverload<>(&SoapHttpTransport::responseReady));
    SoapMessage request;
    request.setMethod(QStringLiteral("TrackList"));
    transport.submitRequest(request, QStringLiteral("/qc"));
    ASSERT_TRUE(waitFor([&] { return ready.size() == 1; }, 20000));
    // Unlike a 500, whose body is not read, a 404 leaves the answer in place, so callers have to
    // look at the fault code as well as the method.
    EXPECT_EQ(transport.response().method().name().name, "TrackListResponse");
    EXPECT_EQ(transport.response().faultCode(), SoapMessage::Client);
}
