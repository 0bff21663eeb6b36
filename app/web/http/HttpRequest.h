// One HTTP request as the program words it. The transport always checks the server's certificate
// against the system's authorities (and the extra ones given here) and never follows a redirect:
// callers decide where an answer may lead them.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

struct HttpRequest {
    QUrl url;
    // Sent as given, in this order ("Content-Type", "SOAPAction", ...).
    QList<QPair<QByteArray, QByteArray>> headers;
    // The transfer gives up after this long without data; 0: never.
    int transferTimeoutMs = 0;
    // PEM text of authorities trusted beside the system's; empty: the system's only.
    QByteArray extraCaCertificates;

    void setHeader(const QByteArray& name, const QByteArray& value)
    {
        for (auto& [known, given] : headers)
            if (known.compare(name, Qt::CaseInsensitive) == 0) {
                given = value;
                return;
            }
        headers.append({name, value});
    }
};

// A part of a multipart/form-data body.
struct HttpFormPart {
    QByteArray disposition; // form-data; name="..."[; filename="..."]
    QByteArray contentType; // empty: none sent
    QByteArray body;
};
