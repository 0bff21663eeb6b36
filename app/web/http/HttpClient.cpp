/*
 * Passes requests to the transport's session and turns the session's callbacks into Qt signals.
 * get and both post overloads only wrap their session call in a function for send, which creates
 * the reply, obtains the session and stores the running exchange in the reply. If no session can
 * be made, the reply fails later from the event loop with the remembered reason. Finished replies
 * are not deleted here: a receiver does that, or the client's destructor.
 */
#include "http/HttpClient.h"

#include "http/HttpReply.h"
#include "http/HttpTransport.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

HttpClient::HttpClient(TransportSource transport, QObject* parent)
    : QObject(parent)
    , transport(std::move(transport))
{
}

// Left to QObject's destructor, the replies would be deleted only after the member sessionMade was
// already gone.
HttpClient::~HttpClient()
{
    // The replies end their exchanges while the session that carries them still stands.
    qDeleteAll(findChildren<HttpReply*>(Qt::FindDirectChildrenOnly));
    sessionMade.reset();
}

HttpSession* HttpClient::session()
{
    if (!asked) {
        // Set before the attempt, so a failed load is not tried again; later requests fail with
        // the same stored reason.
        asked = true;
        QString reason;
        HttpTransportFactory* factory = transport ? transport(reason) : nullptr;
        if (factory)
            sessionMade.reset(factory->createSession());
        if (!sessionMade)
            unavailable = QCoreApplication::translate("HttpClient", "The network module could not be loaded: %1").arg(reason);
    }
    return sessionMade.get();
}

void HttpClient::forgetCookies()
{
    // A session not made yet holds none.
    if (sessionMade)
        sessionMade->forgetCookies();
}

HttpReply* HttpClient::send(const std::function<HttpExchange*(HttpSession&, HttpExchangeEvents)>& start)
{
    auto* reply = new HttpReply(this);
    HttpSession* carrier = session();
    if (!carrier) {
        reply->unavailable = unavailable;
        // The delay lets the caller connect to the reply first. With the reply as context, the
        // call is dropped if the reply is deleted before it runs.
        QTimer::singleShot(0, reply, [this, reply] {
            reply->done = true;
            // Any listener may delete the reply, so it is checked again before each further
            // signal.
            QPointer<HttpReply> alive(reply);
            emit reply->errorOccurred(HttpReply::UnknownNetworkError);
            if (alive)
                emit finished(reply);
            if (alive)
                emit reply->finished();
        });
        return reply;
    }
    HttpExchangeEvents events;
    // The plain pointer stays valid because the reply owns the exchange, and destroying an
    // exchange ends it without further callbacks.
    events.readyRead = [reply] { emit reply->readyRead(); };
    events.downloadProgress = [reply](qint64 received, qint64 total) { emit reply->downloadProgress(received, total); };
    events.errorOccurred = [reply](int error) { emit reply->errorOccurred(error); };
    events.finished = [this, reply] {
        reply->done = true;
        // As with Qt's manager: the client hears of it first, then the reply's own listeners.
        QPointer<HttpReply> alive(reply);
        emit finished(reply);
        if (alive)
            emit reply->finished();
    };
    // Until start returns, the reply has no exchange and answers as it would without a transport.
    reply->exchange.reset(start(*carrier, std::move(events)));
    return reply;
}

HttpReply* HttpClient::get(const HttpRequest& request)
{
    // Capturing by reference is sound because send runs this function before it returns.
    return send([&](HttpSession& carrier, HttpExchangeEvents events) { return carrier.get(request, std::move(events)); });
}

HttpReply* HttpClient::post(const HttpRequest& request, const QByteArray& body)
{
    return send([&](HttpSession& carrier, HttpExchangeEvents events) {
        return carrier.post(request, body, std::move(events));
    });
}

HttpReply* HttpClient::post(const HttpRequest& request, const QList<HttpFormPart>& parts)
{
    return send([&](HttpSession& carrier, HttpExchangeEvents events) {
        return carrier.postForm(request, parts, std::move(events));
    });
}
