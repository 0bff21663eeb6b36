// Posts a SOAP message over https and turns the HTTP answer back into a message; every finished
// reply, a failed one too, ends in responseReady. The owner gives it the request policy: whether
// anything may be sent at all, the request (TLS trust, transfer time-out) for a URL, and the HTTP
// transport its client asks for with the first request.
#pragma once

#include "soap/SoapMessage.h"

#include "http/HttpClient.h"
#include "http/HttpReply.h"
#include "http/HttpRequest.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class SoapHttpTransport : public QObject {
    Q_OBJECT

public:
    struct Policy {
        std::function<bool()> mayConnect;
        std::function<HttpRequest(const QUrl&)> request;
        HttpClient::TransportSource transport;
    };

    explicit SoapHttpTransport(Policy policy);

    // The endpoint from a URL or a bare host: always https; port 443 unless the URL names one.
    void setHost(const QString& endpoint);
    QUrl endpoint() const { return url; }
    // Posts request to path on the endpoint; nothing at all while the policy forbids connecting.
    void submitRequest(SoapMessage& request, const QString& path);

    const SoapMessage& response() const { return answer; }
    HttpReply* currentReply() const { return reply; }

signals:
    void responseReady();
    void responseReady(const SoapMessage& response);

private slots:
    void readResponse(HttpReply* finished);

private:
    Policy policy;
    HttpClient* manager;
    QPointer<HttpReply> reply;
    QUrl url;
    QString soapAction;
    SoapMessage answer;
};
