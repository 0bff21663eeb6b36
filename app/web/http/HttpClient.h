// Sends the program's HTTP requests, as Qt's network access manager does, through the transport
// plugin, which is asked for with the client's first request, on the thread that sends it. Each
// reply is a child of the client; finished(reply) comes before the reply's own finished().
#pragma once

#include "http/HttpRequest.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class HttpReply;
class HttpSession;
class HttpTransportFactory;
struct HttpExchangeEvents;

class HttpClient : public QObject {
    Q_OBJECT

public:
    // The transport, or null with the reason it could not be loaded.
    using TransportSource = std::function<HttpTransportFactory*(QString& reason)>;

    explicit HttpClient(TransportSource transport, QObject* parent = nullptr);
    ~HttpClient() override;

    HttpReply* get(const HttpRequest& request);
    HttpReply* post(const HttpRequest& request, const QByteArray& body);
    HttpReply* post(const HttpRequest& request, const QList<HttpFormPart>& parts);
    // Cookies the server set go back with the client's later requests until forgotten (signing out).
    void forgetCookies();

signals:
    void finished(HttpReply* reply);

private:
    HttpReply* send(const std::function<class HttpExchange*(HttpSession&, HttpExchangeEvents)>& start);
    HttpSession* session();

    TransportSource transport;
    std::unique_ptr<HttpSession> sessionMade;
    QString unavailable;
    bool asked = false;
};
