// Collects the answer of one request to the online colour-data service and hands it to the parser
// of the request's kind. It deletes itself, with its network reply, once the answer is handled.
#pragma once

#include <QByteArray>
#include <QObject>

class GHueledgerClientObject;
class HttpReply;

class GHueledgerReply : public QObject {
    Q_OBJECT
public:
    // A null reply stands for a request that was never sent: it ends at once, as a network error.
    GHueledgerReply(HttpReply* reply, GHueledgerClientObject* client);
    ~GHueledgerReply() override;

    static void parseLoginReply(GHueledgerReply* reply, int networkError);
    static void parseJobsListReply(GHueledgerReply* reply, int networkError);

    GHueledgerClientObject* client;
    HttpReply* networkReply;
    QByteArray body;

public slots:
    virtual void RequestFinished();
    virtual void RequestDownloadProgress(qint64 received, qint64 total);
    virtual void ReplyDestroyed();
};
