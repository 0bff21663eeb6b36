#include "soap/SoapHttpTransport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

SoapHttpTransport::SoapHttpTransport(Policy policy)
    : policy(std::move(policy))
    , manager(new QNetworkAccessManager(this))
{
    connect(manager, &QNetworkAccessManager::finished, this, &SoapHttpTransport::readResponse);
}

void SoapHttpTransport::setHost(const QString& endpoint)
{
    QUrl given(endpoint.contains(QLatin1String("://")) ? endpoint : QStringLiteral("https://") + endpoint);
    url.setHost(given.host(), QUrl::DecodedMode);
    // Only https: the account's digest never travels in the clear, whatever the endpoint said.
    url.setScheme(QStringLiteral("https"));
    url.setPort(given.port(443));
}

void SoapHttpTransport::submitRequest(SoapMessage& request, const QString& path)
{
    if (!policy.mayConnect || !policy.mayConnect())
        return;
    url.setPath(path, QUrl::DecodedMode);
    QNetworkRequest post = policy.request ? policy.request(url) : QNetworkRequest(url);
    post.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml;charset=utf-8"));
    post.setRawHeader(QByteArrayLiteral("SOAPAction"), soapAction.toUtf8());
    answer.clear();
    QByteArray body = request.toXml().toUtf8();
    if (const qsizetype nul = body.indexOf('\0'); nul >= 0)
        body.truncate(nul);
    reply = manager->post(post, body);
}

void SoapHttpTransport::readResponse(QNetworkReply* finished)
{
    reply = finished;
    switch (finished->error()) {
    case QNetworkReply::NoError:
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::UnknownContentError: {
        answer.setContent(finished->readAll());
        const int status = finished->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 200 && status != 100 && answer.faultCode() == SoapMessage::OtherFault)
            answer.setFaultCode(SoapMessage::Client);
        break;
    }
    default:
        // Server errors (5xx) included: their bodies are not read.
        answer.setFaultCode(SoapMessage::Client);
        answer.setFaultString(QStringLiteral("Network transport error (%1): %2").arg(int(finished->error())).arg(finished->errorString()));
        break;
    }
    emit responseReady();
    emit responseReady(answer);
    finished->deleteLater();
}
