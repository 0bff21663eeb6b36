// Builds the requests to the online colour-data service as form posts and sends them over checked
// TLS to the address of the setting Web/ColourDataService, only while InternetConnection is on.
#pragma once

#include "http/HttpClient.h"
#include "http/HttpRequest.h"

#include <QString>
#include <QUrlQuery>

class GHueledgerClientObject;
class GHueledgerReply;
class HttpReply;

class GHueledgerWebClient {
public:
    GHueledgerWebClient();

    // The form gets the API key as its last field. Null when nothing was sent.
    HttpReply* post(HttpRequest request, QUrlQuery form);
    GHueledgerReply* login(GHueledgerClientObject* client, const QString& email, const QString& password);
    GHueledgerReply* requestJobsList(GHueledgerClientObject* client);

    // Forgets the session's cookies (signing out).
    void clearSession();

    // The program's key at the service: the environment's TESSORA_HUELEDGER_API_KEY, else the one
    // the build was configured with; empty when neither is a key (40 lower-case hex digits).
    static QString apiKey();
    // The MD5 digest the service expects of a password: over its Latin-1 bytes ("?" for a character
    // outside Latin-1) up to the first zero byte, as 32 lower-case hex digits.
    static QByteArray passwordDigest(const QString& password);

private:
    GHueledgerReply* start(GHueledgerClientObject* client, int kind, const QUrlQuery& form);

    HttpClient manager;
};
