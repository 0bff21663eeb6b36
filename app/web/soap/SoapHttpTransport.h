// Posts a SOAP message over https and turns the HTTP answer back into a message; every finished
// reply, a failed one too, ends in responseReady. The owner gives it the request policy: whether
// anything may be sent at all, and the request (TLS trust, transfer time-out) for a URL.
#pragma once

#include "soap/SoapMessage.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

class SoapHttpTransport : public QObject {
    Q_OBJECT

public:
    struct Policy {
        std::function<bool()> mayConnect;
        std::function<QNetworkRequest(const QUrl&)> request;
    };

    explicit SoapHttpTransport(Policy policy);

    // The endpoint from a URL or a bare host: always https; port 443 unless the URL names one.
    void setHost(const QString& endpoint);
    QUrl endpoint() const { return url; }
    // Posts request to path on the endpoint; nothing at all while the policy forbids connecting.
    void submitRequest(SoapMessage& request, const QString& path);

    const SoapMessage& response() const { return answer; }
    QNetworkReply* currentReply() const { return reply; }

signals:
    void responseReady();
    void responseReady(const SoapMessage& response);

private slots:
    void readResponse(QNetworkReply* finished);

private:
    Policy policy;
    QNetworkAccessManager* manager;
    QPointer<QNetworkReply> reply;
    QUrl url;
    QString soapAction;
    SoapMessage answer;
};
