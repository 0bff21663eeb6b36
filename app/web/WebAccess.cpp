/*
 * Turns the stored web settings into checked addresses, a time-out and certificates, and builds
 * requests from them. Each service address passes through httpsSetting, whose empty URL is the one
 * sign of an unusable setting, so callers test for it before sending. postForm joins request and
 * formBody and hands the result to the caller's client. Neither request nor postForm looks at the
 * InternetConnection switch: the caller has to ask internetAllowed or makerServerUnavailableText
 * first.
 */
#include "web/WebAccess.h"

#include "http/HttpClient.h"

#include "foundation/Logs.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"

#include <QCoreApplication>
#include <QFile>

namespace WebAccess {
namespace {

// An https URL from a setting; hosts without scheme are taken as https.
QUrl httpsSetting(int id, const char* what)
{
    QString text = Settings::value(id).toString().trimmed();
    if (text.isEmpty())
        return {};
    if (!text.contains(QStringLiteral("://")))
        text.prepend(QStringLiteral("https://"));
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        writeErrorLog(QStringLiteral("Error: WebAccess: the %1 is not an https address: %2")
                          .arg(QLatin1String(what), Settings::value(id).toString()));
        return {};
    }
    return url;
}

} // namespace

bool internetAllowed()
{
    return Settings::value(Settings::InternetConnection).toBool();
}

QUrl makerServer()
{
    return httpsSetting(Settings::WebMakerServer, "maker's web server");
}

QUrl makerServerUrl(const QString& path)
{
    const QUrl base = makerServer();
    if (base.isEmpty())
        return {};
    return QUrl(base.toString() + path, QUrl::TolerantMode);
}

QString makerServerMissingText()
{
    // The address is a setting of the installation with no field on any page: name the file and key.
    const QString stored = Settings::value(Settings::WebMakerServer).toString().trimmed();
    // Any stored text is reported as not being https without a new check, so this is to be asked
    // only after makerServer() came back empty.
    if (!stored.isEmpty())
        return QCoreApplication::translate("WebAccess",
                                           "The address of the maker's web server, %1, is not an https address. "
                                           "Correct MakerServer in the [Web] section of %2, then try again.")
            .arg(stored, Utils::GetSettingsFilePath());
    return QCoreApplication::translate("WebAccess",
                                       "No address is set for the maker's web server. Enter it as MakerServer in "
                                       "the [Web] section of %1 (for example MakerServer=server.example.com), then "
                                       "try again.")
        .arg(Utils::GetSettingsFilePath());
}

QString internetOffText()
{
    return QCoreApplication::translate("WebAccess",
                                       "The internet connection is switched off: InternetConnection is false in %1.")
        .arg(Utils::GetSettingsFilePath());
}

QString makerServerUnavailableText()
{
    // The switch is tested first: while it is off the address does not matter, and a bad one is
    // not logged.
    if (!internetAllowed())
        return internetOffText();
    if (makerServer().isEmpty())
        return makerServerMissingText();
    return {};
}

QUrl colourQcUrl()
{
    return httpsSetting(Settings::WebColourQcUrl, "colour-QC service");
}

QString colourQcMissingText()
{
    return QCoreApplication::translate("WebAccess", "The colour-QC service is not configured.");
}

QUrl colourDataServiceUrl()
{
    return httpsSetting(Settings::WebColourDataService, "colour-data service");
}

QString colourDataServiceMissingText()
{
    return QCoreApplication::translate("WebAccess", "The colour-data service is not configured.");
}

int transferTimeoutMs()
{
    bool ok = false;
    const int seconds = Settings::value(Settings::WebTransferTimeout).toInt(&ok);
    // Text that is no number, zero and negative values all fall back to the default. Zero must not
    // get through, as HttpRequest takes it for "never give up". A setting of 30 gives 30000.
    return (ok && seconds > 0 ? seconds : Settings::defaultValue(Settings::WebTransferTimeout).toInt()) * 1000;
}

QByteArray extraCaCertificates()
{
    const QString text = Settings::value(Settings::WebExtraCaCertificates).toString().trimmed();
    if (text.isEmpty())
        return {};
    if (text.startsWith(QLatin1String("-----BEGIN")))
        return text.toLatin1();
    // Whatever does not start like PEM text is taken as a file path. If the file cannot be opened
    // the result is empty, and requests rely on the system's authorities alone.
    QFile file(text);
    if (!file.open(QIODevice::ReadOnly)) {
        writeErrorLog(QStringLiteral("Error: WebAccess cannot read the extra CA certificates ") + text);
        return {};
    }
    const QByteArray found = file.readAll();
    // The transport reads the certificates themselves; a file without one is surely the wrong file.
    if (!found.contains("-----BEGIN CERTIFICATE-----"))
        writeErrorLog(QStringLiteral("Error: WebAccess found no PEM certificate in ") + text);
    // The content is returned even when the marker was not found; the log line is the only
    // consequence here.
    return found;
}

HttpRequest request(const QUrl& url)
{
    HttpRequest request;
    request.url = url;
    // Fetched anew for each request, so a certificate file replaced on disk counts from the next
    // request on.
    request.extraCaCertificates = extraCaCertificates();
    request.transferTimeoutMs = transferTimeoutMs();
    return request;
}

QByteArray formBody(const FormFields& fields)
{
    QByteArray body;
    for (const auto& [name, value] : fields) {
        // The body is empty only before the first field, since each field adds at least its "=".
        if (!body.isEmpty())
            body += '&';
        // Encoding both sides keeps "&" and "=" inside a value from splitting the form: the field
        // a with the value "x&y" becomes "a=x%26y".
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

HttpReply* postForm(HttpClient& client, const QUrl& url, const FormFields& fields)
{
    HttpRequest post = request(url);
    post.setHeader("Content-Type", "application/x-www-form-urlencoded");
    return client.post(post, formBody(fields));
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && a.port(443) == b.port(443);
}

} // namespace WebAccess
