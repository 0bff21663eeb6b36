/*
 * Builds the form posts to the maker's web server. Each of the three first checks the
 * InternetConnection switch and then the address, and gives up before building anything if either
 * fails. The firmware request and the chart list check go through the shared client and connect
 * their reply to a handler object that carries the caller's client or callback. The failed
 * recognition goes through a client the caller supplies, and its reply is returned instead.
 */
#include "web/WebServiceContext.h"

#include "web/ChartOnlineCheckNetworkReply.h"
#include "web/FirmwareServiceClient.h"
#include "web/FirmwareUpdateNetworkReply.h"
#include "web/HttpTransportModule.h"
#include "web/WebAccess.h"

#include "http/HttpClient.h"
#include "http/HttpReply.h"

#include "foundation/Logs.h"
#include "foundation/VersionTexts.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

// These paths begin with "/" because makerServerUrl joins them directly to an address that has no
// slash at its end.
const QString WebServiceContext::FirmwareServicePath = QStringLiteral("/TessoraWeb/webservice/firmware_service.php");
const QString WebServiceContext::ChartsRepositoryPath = QStringLiteral("/TessoraWeb/modules/charts/ChartsRepository.php");
const QString WebServiceContext::RecognitionUploadPath = QStringLiteral("/TessoraWeb/webservice/service.php");

WebServiceContext& WebServiceContext::instance()
{
    static WebServiceContext context; // thread-safe first use
    return context;
}

HttpClient& WebServiceContext::manager()
{
    // The QPointer becomes null when the application object deletes the client, so no dangling
    // pointer is left here. The application object must exist before the first call, or the client
    // would get no parent to delete it.
    if (!sharedManager)
        sharedManager = new HttpClient(&HttpTransportModule::factory, QCoreApplication::instance());
    return *sharedManager;
}

void WebServiceContext::postFirmwareRequest(const QString& serial, const QString& instrument,
    const QString& firmwareVersion, int requestType, FirmwareServiceClient* client, const QString& result)
{
    if (!WebAccess::internetAllowed())
        return;
    const QUrl url = WebAccess::makerServerUrl(FirmwareServicePath);
    if (url.isEmpty()) {
        writeErrorLog(QStringLiteral("Error: WebServiceContext::postFirmwareRequest: ") + WebAccess::makerServerMissingText());
        // The firmware tool waits for a verdict on an automatic update: it is a refusal.
        if (client && requestType == 2 && !testMode) {
            // A QPointer can only watch a QObject, so the object that client names is watched in
            // place of the plain client pointer.
            QPointer<QObject> alive = client->serviceClientObject();
            // The zero timer delivers the refusal from the event loop, after this method has
            // returned, so the caller is not called back in the middle of its own request. If the
            // object is destroyed before that, nothing is called.
            QTimer::singleShot(0, alive, [client, alive] {
                if (alive)
                    client->firmwareAgreement(false);
            });
        }
        return;
    }
    const WebAccess::FormFields form = {
        {QStringLiteral("Serial"), serial},
        {QStringLiteral("Instrument"), instrument},
        {QStringLiteral("Firmware_version"), firmwareVersion},
        {QStringLiteral("Request_type"), QString::number(requestType)},
        {QStringLiteral("QmxVqFirmwareUpdateResult"), result},
        {QStringLiteral("Tessora_version"), applicationVersionString()},
        {QStringLiteral("Kandrel_version"), deviceLibraryVersionString()},
    };
    HttpReply* reply = WebAccess::postForm(manager(), url, form);
    auto* handler = new FirmwareUpdateNetworkReply(client, reply, testMode);
    // Connecting after the post is in time even for a reply without a transport: HttpClient
    // reports that failure through a zero timer, not from within the post.
    QObject::connect(reply, &HttpReply::finished, handler, &FirmwareUpdateNetworkReply::requestFinished);
    QObject::connect(reply, &HttpReply::downloadProgress, handler, &FirmwareUpdateNetworkReply::requestDownloadProgress);
}

void WebServiceContext::postChartListCheck(const QString& chartType, QObject* client, ChartListHandler onAnswer)
{
    if (!WebAccess::internetAllowed())
        return;
    const QUrl url = WebAccess::makerServerUrl(ChartsRepositoryPath);
    if (url.isEmpty()) {
        writeErrorLog(QStringLiteral("Error: WebServiceContext::postChartListCheck: ") + WebAccess::makerServerMissingText());
        return;
    }
    const WebAccess::FormFields form = {{QStringLiteral("action"), QStringLiteral("listcharts")},
        {QStringLiteral("ChartType"), chartType}};
    HttpReply* reply = WebAccess::postForm(manager(), url, form);
    auto* handler = new ChartOnlineCheckNetworkReply(client, reply, std::move(onAnswer));
    QObject::connect(reply, &HttpReply::finished, handler, &ChartOnlineCheckNetworkReply::requestFinished);
    QObject::connect(reply, &HttpReply::downloadProgress, handler, &ChartOnlineCheckNetworkReply::requestDownloadProgress);
    // client may be null, and then there is no destruction to watch for. Otherwise the handler
    // must hear of it, as the answer may be given only while client lives.
    if (client)
        QObject::connect(client, &QObject::destroyed, handler, &ChartOnlineCheckNetworkReply::clientObjectDestroyed);
}

namespace {

// For example, "chartInfo" with "chart_info.xml" gives: form-data; name="chartInfo";
// filename="chart_info.xml". Neither text is escaped, so names must not contain a double quote.
QByteArray formDisposition(const QString& name, const QString& fileName = {})
{
    QString value = QStringLiteral("form-data; name=\"%1\"").arg(name);
    if (!fileName.isEmpty())
        value += QStringLiteral("; filename=\"%1\"").arg(fileName);
    return value.toUtf8();
}

// A part holding the file; false when the file cannot be read.
bool appendFilePart(QList<HttpFormPart>& form, const QString& name, const QString& fileName, const QByteArray& type,
    const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    form.append({formDisposition(name, fileName), type, file.readAll()});
    // readAll has no failure result of its own, and a broken read looks like a shorter file; only
    // the file's error state tells them apart.
    return file.error() == QFileDevice::NoError;
}

} // namespace

HttpReply* WebServiceContext::postFailedRecognition(HttpClient& via, const TextParts& textParts,
    const QString& picturePath, const QString& chartInfoPath)
{
    if (!WebAccess::internetAllowed())
        return nullptr;
    QUrl url = WebAccess::makerServerUrl(RecognitionUploadPath);
    if (url.isEmpty()) {
        writeErrorLog(QStringLiteral("Error: WebServiceContext::postFailedRecognition: ") + WebAccess::makerServerMissingText());
        return nullptr;
    }
    // The action goes into the URL's query, giving "service.php?action=uploadrecognition", apart
    // from the multipart fields in the body.
    url.setQuery(QStringLiteral("action=uploadrecognition"));
    QList<HttpFormPart> form;
    // The empty content type means that a text part is sent without one; the text itself is UTF-8.
    for (const auto& [name, text] : textParts)
        form.append({formDisposition(name), {}, text.toUtf8()});
    // The server reads the picture under this name.
    if (!appendFilePart(form, QStringLiteral("fieldNameHere"), QStringLiteral("image.jpg"), "image/jpeg", picturePath))
        return nullptr;
    // The chart description is optional, so the result is ignored and a file that cannot be opened
    // does not stop the upload. The picture above is required.
    if (!chartInfoPath.isEmpty())
        appendFilePart(form, QStringLiteral("chartInfo"), QStringLiteral("chart_info.xml"), "text/xml", chartInfoPath);
    // The reply is a child of via, not of the shared client, so destroying via ends the upload.
    HttpReply* reply = via.post(WebAccess::request(url), form);
    // The deletion is deferred because the reply is still emitting finished at this point. A
    // caller that keeps the returned pointer must not use it after that signal unless it watches
    // the object's life.
    QObject::connect(reply, &HttpReply::finished, reply, &QObject::deleteLater);
    return reply;
}
