/*
 * Turns the network reply of one request into a status and a response on its client object.
 * Progress signals add the received bytes to body; when the transfer ends, RequestFinished() picks
 * the parser by the client's kind. The parser reads the XML and calls finish(), which stores the
 * result and emits requestFinished. Afterwards reply and client forget each other, so either can
 * be destroyed first.
 */
#include "spot/GHueledgerReply.h"

#include "spot/GHueledgerClientObject.h"
#include "spot/HueledgerResponseData.h"

#include "web/SafeXml.h"

#include "http/HttpReply.h"

#include <QDebug>
#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QHash>

namespace {

using Parser = void (*)(GHueledgerReply*, int);

// Maps a request kind to the parser of its answer; the kind is looked up when the transfer ends,
// not when it starts.
const QHash<int, Parser>& parsers()
{
    static const QHash<int, Parser> table = {
        {GHueledgerClientObject::SignIn, &GHueledgerReply::parseLoginReply},
        {GHueledgerClientObject::JobsList, &GHueledgerReply::parseJobsListReply},
    };
    return table;
}

// An answer larger than this is no answer of the service; the transfer is cut off.
constexpr qint64 MaxAnswerBytes = 16 * 1024 * 1024;

// Ends the request. Status and response are stored before the signal because the receiver reads
// them in its slot; the response then belongs to the client, which deletes it.
void finish(GHueledgerClientObject* client, int status, tHueledgerResponseData* response = nullptr)
{
    client->status = status;
    client->response = response;
    emit client->requestFinished(client);
}

// The document's "data" element, a direct child of the document element whatever that is called.
bool readData(GHueledgerReply* reply, int networkError, QDomElement& data)
{
    // Every false return has already ended the request through finish(), so the calling parser
    // must simply return; a second finish() would report the request twice.
    if (networkError != 0) {
        finish(reply->client, GHueledgerClientObject::NetworkError);
        return false;
    }
    QDomDocument document;
    if (!SafeXml::read(reply->body, document)) {
        finish(reply->client, GHueledgerClientObject::InvalidAnswer);
        return false;
    }
    // Only a direct child counts, so a "data" element nested deeper is treated as missing.
    data = document.documentElement().firstChildElement(QStringLiteral("data"));
    if (data.isNull()) {
        finish(reply->client, GHueledgerClientObject::InvalidAnswer);
        return false;
    }
    return true;
}

} // namespace

GHueledgerReply::GHueledgerReply(HttpReply* reply, GHueledgerClientObject* client)
    : client(client)
    , networkReply(reply)
{
    parsers();
    if (!client) {
        if (!reply)
            deleteLater();
        return;
    }
    client->reply = this;
    client->status = GHueledgerClientObject::Waiting;
    if (!reply) {
        // Nothing was sent (no connection allowed, no service configured): the request ends as a
        // network error once the caller has connected to its result.
        QMetaObject::invokeMethod(this, &GHueledgerReply::RequestFinished, Qt::QueuedConnection);
        return;
    }
    connect(reply, &HttpReply::finished, this, &GHueledgerReply::RequestFinished);
    connect(reply, &HttpReply::downloadProgress, this, &GHueledgerReply::RequestDownloadProgress);
    // Should something else destroy the network reply, ReplyDestroyed() clears the pointer and the
    // destructor does not touch it again.
    connect(reply, &QObject::destroyed, this, &GHueledgerReply::ReplyDestroyed);
}

GHueledgerReply::~GHueledgerReply()
{
    if (networkReply) {
        // Disconnected before the abort, so that no signal sent by it reaches this half-destroyed
        // object.
        disconnect(networkReply, nullptr, this, nullptr);
        networkReply->abort();
        delete networkReply;
    }
    // The client may have been released already, or may point to a newer reply, which must keep
    // its link.
    if (client && client->reply == this)
        client->reply = nullptr;
}

void GHueledgerReply::RequestDownloadProgress(qint64 received, qint64 /*total*/)
{
    if (received <= 0 || !networkReply)
        return;
    body += networkReply->readAll();
    // The limit itself is still accepted: 16777216 bytes pass, one more stops the transfer.
    if (body.size() > MaxAnswerBytes)
        networkReply->abort();
}

void GHueledgerReply::RequestFinished()
{
    // Scheduled first so that it holds for every way out; the object lives on until control is
    // back in the event loop, so the code below may still use it.
    deleteLater();
    // Stays in place when there is no network reply, so a request that was never sent reaches its
    // parser as a failure.
    int error = HttpReply::UnknownNetworkError;
    if (networkReply) {
        // Fetches what arrived after the last progress signal; an answer already over the limit is
        // not extended.
        if (body.size() <= MaxAnswerBytes)
            body += networkReply->readAll();
        // An oversized answer counts as cancelled whatever the network reply says, so its cut-off
        // body is not parsed.
        error = body.size() > MaxAnswerBytes ? int(HttpReply::OperationCanceledError) : int(networkReply->error());
    }
    if (!client)
        return;
    // The parser's signal lets the receiver schedule the client's deletion, but the object is
    // still there afterwards for its link to be cleared.
    GHueledgerClientObject* owner = client;
    if (const Parser parse = parsers().value(owner->kind))
        parse(this, error);
    owner->reply = nullptr;
    client = nullptr;
}

void GHueledgerReply::ReplyDestroyed()
{
    networkReply = nullptr;
    qDebug() << "HTTP reply destroyed...";
}

void GHueledgerReply::parseLoginReply(GHueledgerReply* reply, int networkError)
{
    QDomElement data;
    if (!readData(reply, networkError, data))
        return;
    const QDomElement id = data.firstChildElement(QStringLiteral("id"));
    const QDomElement token = data.firstChildElement(QStringLiteral("token"));
    // Both elements are required; with one of them missing no response is made and the sign-in
    // fails.
    if (id.isNull() || token.isNull()) {
        finish(reply->client, GHueledgerClientObject::InvalidAnswer);
        return;
    }
    auto* auth = new tAuthData;
    auth->id = id.text();
    auth->token = token.text();
    finish(reply->client, GHueledgerClientObject::Answered, auth);
}

void GHueledgerReply::parseJobsListReply(GHueledgerReply* reply, int networkError)
{
    QDomElement data;
    if (!readData(reply, networkError, data))
        return;
    auto* list = new tJobsListData;
    // Finds the items at any depth below "data". An answer without items is still a success, with
    // an empty list.
    const QDomNodeList items = data.elementsByTagName(QStringLiteral("item"));
    for (int i = 0; i < items.size(); ++i) {
        QMap<QString, QString> job;
        // Stores each child element under its tag name: id 7 and name A give the entries "id" =
        // "7" and "name" = "A". Of two fields with the same tag the later one stays.
        for (QDomElement field = items.at(i).firstChildElement(); !field.isNull(); field = field.nextSiblingElement())
            job.insert(field.tagName(), field.text());
        list->jobs.append(job);
    }
    finish(reply->client, GHueledgerClientObject::Answered, list);
}
