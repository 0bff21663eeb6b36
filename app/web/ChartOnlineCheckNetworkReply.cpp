/*
 * Passes a finished reply's body to the handler, or stops the request when the client is
 * destroyed, and deletes itself and the reply in both cases.
 */
#include "web/ChartOnlineCheckNetworkReply.h"

#include "http/HttpReply.h"

ChartOnlineCheckNetworkReply::ChartOnlineCheckNetworkReply(QObject* client, HttpReply* reply,
    WebServiceContext::ChartListHandler onAnswer)
    : client(client)
    , reply(reply)
    , onAnswer(std::move(onAnswer))
{
}

ChartOnlineCheckNetworkReply::~ChartOnlineCheckNetworkReply()
{
    delete reply.data();
}

void ChartOnlineCheckNetworkReply::requestFinished()
{
    deleteLater();
    if (client && reply && reply->error() == HttpReply::NoError && onAnswer)
        onAnswer(reply->readAll());
}

void ChartOnlineCheckNetworkReply::requestDownloadProgress(qint64, qint64)
{
}

void ChartOnlineCheckNetworkReply::clientObjectDestroyed()
{
    if (reply) {
        // Disconnected first, so that aborting does not call back into requestFinished.
        reply->disconnect(this);
        reply->abort();
        delete reply.data();
    }
    client = nullptr;
    deleteLater();
}
