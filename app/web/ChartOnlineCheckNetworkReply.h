// The chart list's answer to the background check: given to the client's handler when the reply
// has no error and the client still lives.
#pragma once

#include "web/WebServiceContext.h"

#include <QObject>
#include <QPointer>

class HttpReply;

class ChartOnlineCheckNetworkReply : public QObject {
    Q_OBJECT

public:
    ChartOnlineCheckNetworkReply(QObject* client, HttpReply* reply, WebServiceContext::ChartListHandler onAnswer);
    ~ChartOnlineCheckNetworkReply() override;

public slots:
    virtual void requestFinished();
    virtual void requestDownloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    virtual void clientObjectDestroyed();

private:
    QPointer<QObject> client;
    QPointer<HttpReply> reply;
    WebServiceContext::ChartListHandler onAnswer;
};
