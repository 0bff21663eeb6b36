/*
 * Holds one answer for the reply that finished last. setHost() has to fix the server first;
 * submitRequest() then empties the answer and posts, and readResponse() fills it once the client
 * reports the reply finished. Slots read it through response() or the signal's argument, before
 * the next submitRequest() clears it.
 */
#include "soap/SoapHttpTransport.h"


// The client is built from the member, as the parameter has been moved from by then.
SoapHttpTransport::SoapHttpTransport(Policy policy)
    : policy(std::move(policy))
    , manager(new HttpClient(this->policy.transport, this))
{
    connect(manager, &HttpClient::finished, this, &SoapHttpTransport::readResponse);
}

void SoapHttpTransport::setHost(const QString& endpoint)
{
    // Without the prefix, QUrl would not read a bare "host:8443" as host and port.
    QUrl given(endpoint.contains(QLatin1String("://")) ? endpoint : QStringLiteral("https://") + endpoint);
    url.setHost(given.host(), QUrl::DecodedMode);
    // Only https: the account's digest never travels in the clear, whatever the endpoint said.
    url.setScheme(QStringLiteral("https"));
    url.setPort(given.port(443));
}

void SoapHttpTransport::submitRequest(SoapMessage& request, const QString& path)
{
    // Returning here emits no signal, so a caller must not wait for responseReady.
    if (!policy.mayConnect || !policy.mayConnect())
        return;
    url.setPath(path, QUrl::DecodedMode);
    HttpRequest post;
    if (policy.request)
        post = policy.request(url);
    else
        post.url = url;
    post.setHeader("Content-Type", "text/xml;charset=utf-8");
    post.setHeader("SOAPAction", soapAction.toUtf8());
    answer.clear();
    QByteArray body = request.toXml().toUtf8();
    if (const qsizetype nul = body.indexOf('\0'); nul >= 0)
        body.truncate(nul);
    reply = manager->post(post, body);
}

void SoapHttpTransport::readResponse(HttpReply* finished)
{
    reply = finished;
    switch (finished->error()) {
    case HttpReply::NoError:
    case HttpReply::ContentAccessDenied:
    case HttpReply::ContentOperationNotPermittedError:
    case HttpReply::ContentNotFoundError:
    case HttpReply::UnknownContentError: {
        answer.setContent(finished->readAll());
        const int status = finished->httpStatus();
        // faultCode() gives OtherFault also when there is no fault: a 404 with a faultless
        // envelope becomes a Client fault, while a body that is not XML keeps its VersionMismatch.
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
