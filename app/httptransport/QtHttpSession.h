// HTTP sessions and exchanges over Qt's network access manager.
#pragma once

#include "http/HttpTransport.h"

#include <QNetworkAccessManager>

// Holds one network access manager, so its requests share cookies and connections until
// forgetCookies() swaps the jar.
class QtHttpSession final : public HttpSession {
public:
    HttpExchange* get(const HttpRequest& request, HttpExchangeEvents events) override;
    HttpExchange* post(const HttpRequest& request, const QByteArray& body, HttpExchangeEvents events) override;
    HttpExchange* postForm(const HttpRequest& request, const QList<HttpFormPart>& parts,
        HttpExchangeEvents events) override;
    void forgetCookies() override;

private:
    // Deletes its replies when the session goes; exchanges left over then answer with defaults.
    QNetworkAccessManager manager;
};
