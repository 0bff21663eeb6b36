// Starts tests/support/web_stub.py: a scripted HTTPS server on 127.0.0.1 on a port of its own
// choosing, with a certificate authority made by openssl for this run only. Header-only (Qt).
// The test trusts the authority through the program's setting for extra CA certificates, scripts
// the answers and reads back what the stub received.
#pragma once

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace tessora::test {

class WebStub {
public:
    // otherIssuer: the server's certificate is signed by an authority the test does not trust.
    explicit WebStub(bool otherIssuer = false)
    {
        if (!folder.isValid())
            return;
        QStringList args = {QStringLiteral(TESSORA_SOURCE_DIR "/tests/support/web_stub.py"), folder.path()};
        if (otherIssuer)
            args << QStringLiteral("--other-issuer");
        process.start(QStringLiteral("/usr/bin/python3"), args);
        // Bounded: the line comes once the certificates are made and the port is bound.
        while (!process.canReadLine() && process.waitForReadyRead(30000)) {
        }
        const QStringList ready = QString::fromUtf8(process.readLine()).trimmed().split(QLatin1Char(' '));
        if (ready.size() == 3 && ready[0] == QLatin1String("READY")) {
            portNumber = ready[1].toInt();
            caPath = ready[2];
        }
    }

    ~WebStub()
    {
        process.kill();
        process.waitForFinished(10000);
    }

    WebStub(const WebStub&) = delete;
    WebStub& operator=(const WebStub&) = delete;

    bool started() const { return portNumber > 0; }
    int port() const { return portNumber; }
    // "https://127.0.0.1:<port>"; with host "localhost" the same server is another origin.
    QString baseUrl(const QString& host = QStringLiteral("127.0.0.1")) const
    {
        return QStringLiteral("https://%1:%2").arg(host).arg(portNumber);
    }
    // The PEM file of the authority to trust.
    QString caFile() const { return caPath; }
    QString folderPath() const { return folder.path(); }

    // Replaces the answers (see web_stub.py for the fields of a rule).
    void script(const QJsonArray& rules) const
    {
        QFile file(folder.filePath(QStringLiteral("script.json")));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QJsonDocument(rules).toJson());
    }

    // Every request received so far, in arrival order.
    QList<QJsonObject> requests() const
    {
        QList<QJsonObject> all;
        QFile file(folder.filePath(QStringLiteral("requests.jsonl")));
        if (!file.open(QIODevice::ReadOnly))
            return all;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                all << QJsonDocument::fromJson(line).object();
        return all;
    }

    // A SOAP service's answer to one call: the body of the call's name with "Response" appended,
    // holding one result text.
    static QString soapAnswer(const QString& call, const QString& result)
    {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                              "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                              "xmlns:ns1=\"urn:qc\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><SOAP-ENV:Body>"
                              "<ns1:%1Response><return xsi:type=\"xsd:string\">%2</return></ns1:%1Response>"
                              "</SOAP-ENV:Body></SOAP-ENV:Envelope>")
            .arg(call, result.toHtmlEscaped());
    }
    // The rule that answers requests whose body holds the call's element with soapAnswer.
    static QJsonObject soapCall(const QString& call, const QString& result)
    {
        return {{QStringLiteral("body_contains"), QLatin1Char('<') + call},
            {QStringLiteral("body"), soapAnswer(call, result)}};
    }

    // The form fields of a logged request as "name=value" in their order.
    static QStringList formOf(const QJsonObject& request)
    {
        QStringList fields;
        for (const QJsonValue& pair : request.value(QStringLiteral("form")).toArray())
            fields << pair.toArray().at(0).toString() + QLatin1Char('=') + pair.toArray().at(1).toString();
        return fields;
    }

private:
    QTemporaryDir folder;
    QProcess process;
    int portNumber = 0;
    QString caPath;
};

} // namespace tessora::test
