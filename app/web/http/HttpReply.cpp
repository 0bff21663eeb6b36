/*
 * Forwards each question to the exchange that HttpClient placed in the reply, and gives neutral
 * answers when there is none.
 */
#include "http/HttpReply.h"

#include "http/HttpTransport.h"

HttpReply::HttpReply(QObject* parent)
    : QObject(parent)
{
}

// Defined here because destroying the unique_ptr needs the complete HttpExchange, which the header
// only declares.
HttpReply::~HttpReply() = default;

void HttpReply::abort()
{
    // A finished exchange is left alone. The abort must stay the last step, since a listener may
    // delete this reply during it.
    if (exchange && exchange->isRunning())
        exchange->abort();
}

bool HttpReply::isRunning() const
{
    return exchange && exchange->isRunning();
}

qint64 HttpReply::bytesAvailable() const
{
    return exchange ? exchange->bytesAvailable() : 0;
}

QByteArray HttpReply::readAll()
{
    return exchange ? exchange->readAll() : QByteArray();
}

int HttpReply::error() const
{
    return exchange ? exchange->error() : int(UnknownNetworkError);
}

QString HttpReply::errorString() const
{
    return exchange ? exchange->errorString() : unavailable;
}

int HttpReply::httpStatus() const
{
    return exchange ? exchange->httpStatus() : 0;
}

QUrl HttpReply::redirectTarget() const
{
    return exchange ? exchange->redirectTarget() : QUrl();
}

bool HttpReply::hasRawHeader(const QByteArray& name) const
{
    return exchange && exchange->hasRawHeader(name);
}

QByteArray HttpReply::rawHeader(const QByteArray& name) const
{
    return exchange ? exchange->rawHeader(name) : QByteArray();
}
