// The failed-recognition upload against the HTTPS stub: the multipart form read back with python3's
// email parser, part by part, and the cases in which nothing may leave the program.
#include "WebTestHome.h"

#include "web/HttpTransportModule.h"
#include "web/WebServiceContext.h"

#include "http/HttpClient.h"
#include "http/HttpReply.h"

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// The order is the order of the form's first three parts, 0 to 2. The second holds a letter
// outside ASCII and the third a line break, so both must come through the form unchanged.
const WebServiceContext::TextParts Texts = {
    {QStringLiteral("tessoraVersion"), QStringLiteral("4.7.19.5275")},
    {QStringLiteral("jobName"), QStringLiteral("Jöb 1")},
    {QStringLiteral("clientCommentPart"), QStringLiteral("two\nlines")},
};

class FailedRecognitionUploadTest : public WebTestHome {
protected:
    void SetUp() override
    {
        // gtest calls only this override, so the base class has to be set up by hand, and before
        // the stub is given its rule.
        WebTestHome::SetUp();
        ASSERT_TRUE(files.isValid());
        picture = files.filePath(QStringLiteral("image.jpg"));
        chartInfo = files.filePath(QStringLiteral("chart_info.xml"));
        QByteArray jpeg("\xff\xd8\xff\xe0", 4);
        // 7 and 256 share no factor, so 256 steps in a row give 256 different bytes; 5000 bytes
        // run through that cycle more than 19 times.
        for (int i = 0; i < 5000; ++i)
            jpeg.append(static_cast<char>(i * 7 % 256)); // every byte value, including CR, LF and NUL
        writeFile(picture, jpeg);
        writeFile(chartInfo, "<?xml version ='1.0' encoding ='UTF-8'?>\n<RecognitionData/>\n");
        stub.script({rule(WebServiceContext::RecognitionUploadPath, 200, QStringLiteral("stored"))});
    }

    // A failed ASSERT leaves only this helper: the test is marked as failed but its caller goes
    // on. The file is closed on return, so the bytes can be read by path at once.
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A file that cannot be opened reads like an empty one.
    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Posts and waits until the reply is done (it deletes itself); false when nothing was sent.
    bool post(const QString& info)
    {
        // The guarded pointer serves twice: null straight after the call means that nothing was
        // sent, null later means that the reply has deleted itself.
        QPointer<HttpReply> reply =
            WebServiceContext::instance().postFailedRecognition(manager, Texts, picture, info);
        if (!reply)
            return false;
        EXPECT_TRUE(waitFor([&] { return reply.isNull(); }, 20000));
        return true;
    }

    HttpClient manager{&HttpTransportModule::factory};
    QTemporaryDir files;
    QString picture;
    QString chartInfo;
};

TEST_F(FailedRecognitionUploadTest, TheFormHoldsTheTextsThePictureAndTheChartDescriptionInOrder)
{
    ASSERT_TRUE(post(chartInfo));
    const QList<QJsonObject> requests = stub.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0]["method"].toString(), QStringLiteral("POST"));
    EXPECT_EQ(requests[0]["path"].toString(), QStringLiteral("/TessoraWeb/webservice/service.php"));
    EXPECT_EQ(requests[0]["query"].toString(), QStringLiteral("action=uploadrecognition"));

    const QString body = files.filePath(QStringLiteral("body"));
    // The base64 copy of the body is used because the picture's bytes are not valid text.
    writeFile(body, QByteArray::fromBase64(requests[0]["body_base64"].toString().toLatin1()));
    QProcess parser;
    // The checker gets the body, the Content-Type header with the boundary, and a folder. It
    // prints name, file name and type of each part, separated by tabs, and writes each part's
    // content to a file named by its index from 0.
    parser.start(QStringLiteral("/usr/bin/python3"),
        {QStringLiteral(TESSORA_SOURCE_DIR "/tests/checkers/multipart_form.py"), body,
            requests[0]["headers"].toObject()["Content-Type"].toString(), files.path()});
    ASSERT_TRUE(parser.waitForFinished(30000));
    ASSERT_EQ(parser.exitCode(), 0) << parser.readAllStandardError().toStdString();
    // A text part has neither file name nor type, hence the two empty fields after its name.
    EXPECT_EQ(QString::fromUtf8(parser.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
        (QStringList{QStringLiteral("tessoraVersion\t\t"), QStringLiteral("jobName\t\t"),
            QStringLiteral("clientCommentPart\t\t"), QStringLiteral("fieldNameHere\timage.jpg\timage/jpeg"),
            QStringLiteral("chartInfo\tchart_info.xml\ttext/xml")}));
    EXPECT_EQ(QString::fromUtf8(readFile(files.filePath(QStringLiteral("1")))), QStringLiteral("Jöb 1"));
    // The bare LF must not have become CR LF on the way.
    EXPECT_EQ(readFile(files.filePath(QStringLiteral("2"))), QByteArray("two\nlines"));
    EXPECT_EQ(readFile(files.filePath(QStringLiteral("3"))), readFile(picture)) << "the picture, byte for byte";
    EXPECT_EQ(readFile(files.filePath(QStringLiteral("4"))), readFile(chartInfo));
}

TEST_F(FailedRecognitionUploadTest, NothingLeavesWithoutPermissionPictureOrTrustedServer)
{
    Settings::setValue(Settings::InternetConnection, false);
    EXPECT_FALSE(post(chartInfo)) << "InternetConnection off";
    // Switched back on so that the missing picture is the only reason left for the next refusal.
    Settings::setValue(Settings::InternetConnection, true);

    QFile::remove(picture);
    EXPECT_FALSE(post(chartInfo)) << "no picture";
    EXPECT_TRUE(stub.requests().isEmpty());

    // Without a chart description the picture goes alone.
    writeFile(picture, "\xff\xd8");
    ASSERT_TRUE(post(files.filePath(QStringLiteral("missing.xml"))));
    ASSERT_EQ(stub.requests().size(), 1);
    EXPECT_FALSE(stub.requests()[0]["body"].toString().contains(QStringLiteral("chart_info.xml")));

    tessora::test::WebStub stranger(true);
    ASSERT_TRUE(stranger.started());
    // The setting moves the next upload to the second server, whose certificate the program does
    // not trust.
    Settings::setValue(Settings::WebMakerServer, stranger.baseUrl());
    stranger.script({rule(WebServiceContext::RecognitionUploadPath, 200, QStringLiteral("stored"))});
    // A reply exists here, unlike in the refused cases above, because the connection fails only
    // after the call; the server's empty log is what shows that nothing arrived.
    EXPECT_TRUE(post(chartInfo)) << "sent, and refused at the handshake";
    EXPECT_TRUE(stranger.requests().isEmpty()) << "an untrusted certificate receives nothing";
}

} // namespace
