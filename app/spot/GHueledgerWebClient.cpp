/*
 * Builds the form of each service request, posts it and attaches a reply object that collects the
 * answer. login() and requestJobsList() fill in their fields and pass them to start(), which finds
 * the server address, lets post() add the key and send, and prepares the client object. A request
 * that cannot be sent still gets a reply object, so the caller hears of the failure by the same
 * signal as of any other outcome.
 */
#include "spot/GHueledgerWebClient.h"

#include "spot/GHueledgerClientObject.h"
#include "spot/GHueledgerReply.h"

#include "web/HttpTransportModule.h"
#include "web/WebAccess.h"

#include "foundation/Logs.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#ifndef TESSORA_HUELEDGER_API_KEY
#define TESSORA_HUELEDGER_API_KEY ""
#endif

namespace {

const QString RequestPath = QStringLiteral("/core/");

// The fields a job of the jobs list is asked to carry, in the order the service expects them.
const char* const JobFields[] = {"id", "name", "company_id", "user_id", "device_id", "device_type", "systemsetup_id",
    "date_added", "status", "profile_id", "media_id", "printer_id", "filename_reading_lab", "firmware_version",
    "software_version"};

bool isKey(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{40}$"));
    return form.match(text).hasMatch();
}

// QUrlQuery takes a "%" before two hex digits as an escape already made; a typed "%" is meant as itself.
void addField(QUrlQuery& form, const QString& name, QString value)
{
    // Typed text "a%40b" is stored as "a%2540b", which the receiver decodes back to "a%40b";
    // without the replacement it would arrive as "a@b".
    form.addQueryItem(name, value.replace(QLatin1Char('%'), QLatin1String("%25")));
}

} // namespace

GHueledgerWebClient::GHueledgerWebClient()
    : manager(&HttpTransportModule::factory)
{
}

QString GHueledgerWebClient::apiKey()
{
    const QString fromEnvironment = qEnvironmentVariable("TESSORA_HUELEDGER_API_KEY");
    // A value set in the environment decides alone: when it is malformed the result is empty, and
    // the built-in key is not tried.
    if (!fromEnvironment.isEmpty())
        return isKey(fromEnvironment) ? fromEnvironment : QString();
    const QString built = QStringLiteral(TESSORA_HUELEDGER_API_KEY);
    return isKey(built) ? built : QString();
}

QByteArray GHueledgerWebClient::passwordDigest(const QString& password)
{
    QByteArray bytes = password.toLatin1();
    // The digest covers only the bytes before the first zero byte, so "ab", a zero byte and "cd"
    // give the same digest as "ab".
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

HttpReply* GHueledgerWebClient::post(HttpRequest request, QUrlQuery form)
{
    // Checked before the key, so working offline does not log a missing key.
    if (!WebAccess::internetAllowed())
        return nullptr;
    const QString key = apiKey();
    if (key.isEmpty()) {
        // The key itself is never written anywhere.
        writeErrorLog(QStringLiteral("Error: the colour-data service's API key is not configured"));
        return nullptr;
    }
    // The form is a by-value copy, so the key is added to what is sent and not to the caller's
    // form.
    addField(form, QStringLiteral("api_key"), key);
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    request.setHeader("Accept", "application/xml");
    return manager.post(request, form.query(QUrl::FullyEncoded).toUtf8());
}

GHueledgerReply* GHueledgerWebClient::start(GHueledgerClientObject* client, int kind, const QUrlQuery& form)
{
    HttpReply* sent = nullptr;
    const QUrl server = WebAccess::colourDataServiceUrl();
    if (server.isEmpty())
        writeErrorLog(QStringLiteral("Error: ") + WebAccess::colourDataServiceMissingText());
    else
        sent = post(WebAccess::request(QUrl(server.toString() + RequestPath)), form);
    // Created even when nothing was sent: with a null network reply it reports a network error
    // through the event loop. That delay also lets the kind, which picks the parser, be set after
    // the constructor.
    auto* reply = new GHueledgerReply(sent, client);
    if (client) {
        // Drops the result of an earlier use of the object, so that it cannot be taken for the
        // answer to this request.
        client->clearResponse();
        client->kind = kind;
    }
    return reply;
}

GHueledgerReply* GHueledgerWebClient::login(GHueledgerClientObject* client, const QString& email, const QString& password)
{
    QUrlQuery form;
    addField(form, QStringLiteral("method"), QStringLiteral("user_login"));
    addField(form, QStringLiteral("email"), email);
    // Only the digest goes into the form; it is plain hex digits, so the Latin-1 conversion loses
    // nothing.
    addField(form, QStringLiteral("password"), QString::fromLatin1(passwordDigest(password)));
    return start(client, GHueledgerClientObject::SignIn, form);
}

GHueledgerReply* GHueledgerWebClient::requestJobsList(GHueledgerClientObject* client)
{
    QUrlQuery form;
    addField(form, QStringLiteral("method"), QStringLiteral("measurement_jobs"));
    // The same name is added once per field, and QUrlQuery keeps repeated names in order. With the
    // method, the 15 fields and the key the form has 17 entries.
    for (const char* field : JobFields)
        addField(form, QStringLiteral("return[]"), QString::fromLatin1(field));
    return start(client, GHueledgerClientObject::JobsList, form);
}

void GHueledgerWebClient::clearSession()
{
    manager.forgetCookies();
}
