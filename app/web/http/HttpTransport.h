// What the program asks of its HTTP plugin, which holds Qt's network module. Only plain interfaces
// cross: the plugin links nothing of the program, and the program nothing of the network module.
// HttpClient and HttpReply wrap them for the program's code.
#pragma once

#include "http/HttpRequest.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QtPlugin>

#include <functional>

// What a running exchange tells its reply, on the thread that sent it. The plugin calls a copy of
// each function, so a reply that deletes itself (and the exchange) from one is safe.
struct HttpExchangeEvents {
    std::function<void()> readyRead;
    std::function<void(qint64 received, qint64 total)> downloadProgress;
    std::function<void(int error)> errorOccurred;
    std::function<void()> finished;
};

// One request on its way and, once finished, how it ended.
class HttpExchange {
public:
    // Ends a running transfer without telling anybody.
    virtual ~HttpExchange() = default;
    // Ends a running transfer: errorOccurred and finished follow before this returns.
    virtual void abort() = 0;
    virtual bool isRunning() const = 0;
    virtual qint64 bytesAvailable() const = 0;
    virtual QByteArray readAll() = 0;
    // One of HttpReply::Error's values (the numbers of Qt's network errors).
    virtual int error() const = 0;
    virtual QString errorString() const = 0;
    // 0 while no HTTP answer has come.
    virtual int httpStatus() const = 0;
    // Where a redirect points, as the server gave it; empty without one.
    virtual QUrl redirectTarget() const = 0;
    virtual bool hasRawHeader(const QByteArray& name) const = 0;
    virtual QByteArray rawHeader(const QByteArray& name) const = 0;
};

// The requests of one client; it and its exchanges belong to the thread that made it.
class HttpSession {
public:
    // Ends every running transfer without telling anybody.
    virtual ~HttpSession() = default;
    virtual HttpExchange* get(const HttpRequest& request, HttpExchangeEvents events) = 0;
    virtual HttpExchange* post(const HttpRequest& request, const QByteArray& body, HttpExchangeEvents events) = 0;
    virtual HttpExchange* postForm(const HttpRequest& request, const QList<HttpFormPart>& parts,
        HttpExchangeEvents events) = 0;
    // Cookies the server set are sent back with the session's later requests until forgotten.
    virtual void forgetCookies() = 0;
};

class HttpTransportFactory {
public:
    virtual ~HttpTransportFactory() = default;
    virtual HttpSession* createSession() = 0;
    // The proxy the system names becomes the proxy of every request after; the entries the system
    // gives go to the debug output.
    virtual void takeSystemProxy() = 0;
};

#define HttpTransportFactory_iid "org.tessora.HttpTransportFactory/2"
Q_DECLARE_INTERFACE(HttpTransportFactory, HttpTransportFactory_iid)
