// How the program reaches outside web services: where they are (settings), whether it may
// (setting InternetConnection), and requests that check the server's certificate against the
// system's authorities and the extra ones the user trusts, give up after the transfer time-out and
// never follow a redirect by themselves.
#pragma once

#include "http/HttpRequest.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

class HttpClient;
class HttpReply;

namespace WebAccess {

using FormFields = QList<QPair<QString, QString>>;

// True only while the setting InternetConnection is on; nothing is sent otherwise.
bool internetAllowed();

// The maker's web server as "https://host[:port]" without a trailing "/": a setting without scheme
// gets "https://"; an empty setting, or one naming another scheme, gives an empty URL (the latter
// with an error-log line: certificates are only checked over https).
QUrl makerServer();
// The maker's web server followed by path ("/..."); empty when the server is not configured.
QUrl makerServerUrl(const QString& path);
// Why the server has no usable address, and where the user sets it.
QString makerServerMissingText();
// That nothing may be sent, and where that is switched.
QString internetOffText();
// Why nothing can be asked of the maker's web server now; empty when it can.
QString makerServerUnavailableText();

// The colour-QC service's endpoint, https only; empty when not configured.
QUrl colourQcUrl();
QString colourQcMissingText();

// The online colour-data service's API server, https only; empty when not configured.
QUrl colourDataServiceUrl();
QString colourDataServiceMissingText();

// The transfer time-out of every request (setting Web/TransferTimeout, seconds), in milliseconds.
int transferTimeoutMs();

// The authorities of Web/ExtraCaCertificates as PEM text: the setting names a PEM file, or is PEM
// text itself.
QByteArray extraCaCertificates();

// A request for url with the extra authorities and the time-out (the transport checks every
// certificate and leaves redirects to the caller).
HttpRequest request(const QUrl& url);

// The fields as an urlencoded form, every name and value fully percent-encoded, in their order.
QByteArray formBody(const FormFields& fields);
HttpReply* postForm(HttpClient& client, const QUrl& url, const FormFields& fields);

// Same scheme, host and port.
bool sameOrigin(const QUrl& a, const QUrl& b);

} // namespace WebAccess
