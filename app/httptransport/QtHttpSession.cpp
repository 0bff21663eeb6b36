/*
 * Sends HTTP requests through a QNetworkAccessManager and wraps each reply in an exchange behind
 * the program's transport interface. get(), post() and postForm() share networkRequest() for TLS,
 * timeout, redirect and header settings, then hand the running reply to a QtHttpExchange. The
 * exchange passes the reply's signals on to the caller's callbacks and answers queries from the
 * reply while that exists. Deleting an exchange cuts its callbacks first and then stops the
 * transfer.
 */
#include "httptransport/QtHttpSession.h"

#include "http/HttpReply.h"

#include <QHttpMultiPart>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>

#include <array>

// Error codes leave here as plain ints cast from Qt's enum, so the listed enumerators must keep
// equal values; a mismatch stops the build.
static_assert(int(HttpReply::NoError) == int(QNetworkReply::NoError));
static_assert(int(HttpReply::OperationCanceledError) == int(QNetworkReply::OperationCanceledError));
static_assert(int(HttpReply::UnknownNetworkError) == int(QNetworkReply::UnknownNetworkError));
static_assert(int(HttpReply::ContentAccessDenied) == int(QNetworkReply::ContentAccessDenied));
static_assert(int(HttpReply::ContentOperationNotPermittedError) == int(QNetworkReply::ContentOperationNotPermittedError));
static_assert(int(HttpReply::ContentNotFoundError) == int(QNetworkReply::ContentNotFoundError));
static_assert(int(HttpReply::UnknownContentError) == int(QNetworkReply::UnknownContentError));

namespace {

class QtHttpExchange final : public HttpExchange {
public:
    // The reply is also the context object of the connections, so they end with it and not with
    // this exchange; the destructor has to drop them itself.
    QtHttpExchange(QNetworkReply* reply, const HttpExchangeEvents& events)
        : reply(reply)
    {
        // Each event calls a copy: the reply's listener may delete this exchange.
        listeners = {
            QObject::connect(reply, &QNetworkReply::readyRead, reply, [call = events.readyRead] {
                if (call)
                    call();
            }),
            QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                [call = events.downloadProgress](qint64 received, qint64 total) {
                    if (call)
                        call(received, total);
                }),
            QObject::connect(reply, &QNetworkReply::errorOccurred, reply,
                [call = events.errorOccurred](QNetworkReply::NetworkError error) {
                    if (call)
                        call(int(error));
                }),
            QObject::connect(reply, &QNetworkReply::finished, reply, [call = events.finished] {
                if (call)
                    call();
            }),
        };
    }

    ~QtHttpExchange() override
    {
        if (!reply)
            return;
        // Only these: the reply's own connections to its manager and its transfer thread must
        // still carry the abort.
        for (const QMetaObject::Connection& listener : listeners)
            QObject::disconnect(listener);
        // abort() emits errorOccurred and finished at once; with the listeners already cut,
        // dropping an exchange calls nobody back.
        if (reply->isRunning())
            reply->abort();
        // Not deleted here: this may run inside one of the reply's own signals.
        reply->deleteLater();
    }

    void abort() override
    {
        // The listeners are still connected here, so the caller's callbacks may run inside this
        // call and delete the exchange; touch no member after it.
        if (reply)
            reply->abort();
    }
    bool isRunning() const override { return reply && reply->isRunning(); }
    qint64 bytesAvailable() const override { return reply ? reply->bytesAvailable() : 0; }
    QByteArray readAll() override { return reply ? reply->readAll() : QByteArray(); }
    int error() const override { return reply ? int(reply->error()) : int(QNetworkReply::OperationCanceledError); }
    QString errorString() const override { return reply ? reply->errorString() : QString(); }
    int httpStatus() const override
    {
        return reply ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
    }
    QUrl redirectTarget() const override
    {
        return reply ? reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl() : QUrl();
    }
    bool hasRawHeader(const QByteArray& name) const override { return reply && reply->hasRawHeader(name); }
    QByteArray rawHeader(const QByteArray& name) const override { return reply ? reply->rawHeader(name) : QByteArray(); }

private:
    // The manager deletes its replies when it goes first.
    QPointer<QNetworkReply> reply;
    std::array<QMetaObject::Connection, 4> listeners;
};

QNetworkRequest networkRequest(const HttpRequest& given)
{
    QNetworkRequest request(given.url);
    // A copy of the default configuration: extra certificates join its authorities for this
    // request and do not touch other requests.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!given.extraCaCertificates.isEmpty())
        tls.addCaCertificates(QSslCertificate::fromData(given.extraCaCertificates, QSsl::Pem));
    request.setSslConfiguration(tls);
    if (given.transferTimeoutMs > 0)
        request.setTransferTimeout(given.transferTimeoutMs);
    // A 3xx answer ends as an ordinary reply; the caller reads redirectTarget() and decides
    // whether to ask again.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : given.headers)
        request.setRawHeader(name, value);
    return request;
}

} // namespace

HttpExchange* QtHttpSession::get(const HttpRequest& request, HttpExchangeEvents events)
{
    // The session keeps no pointer to the exchange; the caller must delete it.
    return new QtHttpExchange(manager.get(networkRequest(request)), std::move(events));
}

HttpExchange* QtHttpSession::post(const HttpRequest& request, const QByteArray& body, HttpExchangeEvents events)
{
    return new QtHttpExchange(manager.post(networkRequest(request), body), std::move(events));
}

HttpExchange* QtHttpSession::postForm(const HttpRequest& request, const QList<HttpFormPart>& parts,
    HttpExchangeEvents events)
{
    // The manager writes the multipart Content-Type with its boundary unless the request already
    // has one, so the request's headers should not name it.
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const HttpFormPart& given : parts) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition", given.disposition);
        if (!given.contentType.isEmpty())
            part.setRawHeader("Content-Type", given.contentType);
        part.setBody(given.body);
        form->append(part);
    }
    QNetworkReply* reply = manager.post(networkRequest(request), form);
    // The reply reads the form while sending, so the form must live as long as the reply and is
    // freed with it.
    form->setParent(reply);
    return new QtHttpExchange(reply, std::move(events));
}

void QtHttpSession::forgetCookies()
{
    // The manager takes the new jar and deletes the old one, and with it the cookies held in
    // memory.
    manager.setCookieJar(new QNetworkCookieJar);
}
