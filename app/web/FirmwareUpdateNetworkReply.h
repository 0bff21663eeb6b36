// The firmware service's answer to one post: the verdict for the firmware tool, or the text for
// the test dialog. An answer whose client has gone is dropped.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class FirmwareServiceClient;
class HttpReply;

class FirmwareUpdateNetworkReply : public QObject {
    Q_OBJECT

public:
    FirmwareUpdateNetworkReply(FirmwareServiceClient* client, HttpReply* reply, bool testMode);
    ~FirmwareUpdateNetworkReply() override;

    // The service agrees only with the single word "ok" (any case, white space around it).
    static bool isAgreement(const QString& answer);

public slots:
    virtual void requestFinished();
    virtual void requestDownloadProgress(qint64 bytesReceived, qint64 bytesTotal);

private:
    // Null once the client's object has been destroyed.
    FirmwareServiceClient* liveClient() const;

    FirmwareServiceClient* client;
    QPointer<QObject> clientObject;
    QPointer<HttpReply> reply;
    // What the test dialog was last shown, and the whole answer, on which the verdict rests.
    QString collected;
    QByteArray answer;
    bool testMode;
};
