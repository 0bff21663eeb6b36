#include "web/WebServiceContext.h"

#include "web/ChartOnlineCheckNetworkReply.h"
#include "web/FirmwareServiceClient.h"
#include "web/FirmwareUpdateNetworkReply.h"
#include "web/WebAccess.h"

#include "foundation/Logs.h"
#include "foundation/VersionTexts.h"

#include <QCoreApplication>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

const QString WebServiceContext::FirmwareServicePath = QStringLiteral("/TessoraWeb/webservice/firmware_service.php");
const QString WebServiceContext::ChartsRepositoryPath = QStringLiteral("/TessoraWeb/modules/charts/ChartsRepository.php");
const QString WebServiceContext::RecognitionUploadPath = QStringLiteral("/TessoraWeb/webservice/service.php");

WebServiceContext& WebServiceContext::instance()
{
    static WebServiceContext context; // thread-safe first use
    return context;
}

QNetworkAccessManager& WebServiceContext::manager()
{
    if (!sharedManager)
        sharedManager = new QNetworkAccessManager(QCoreApplication::instance());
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
            QPointer<QObject> alive = client->serviceClientObject();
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
    QNetworkReply* reply = WebAccess::postForm(manager(), url, form);
    auto* handler = new FirmwareUpdateNetworkReply(client, reply, testMode);
    QObject::connect(reply, &QNetworkReply::finished, handler, &FirmwareUpdateNetworkReply::requestFinished);
    QObject::connect(reply, &QNetworkReply::downloadProgress, handler, &FirmwareUpdateNetworkReply::requestDownloadProgress);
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
    QNetworkReply* reply = WebAccess::postForm(manager(), url, form);
    auto* handler = new ChartOnlineCheckNetworkReply(client, reply, std::move(onAnswer));
    QObject::connect(reply, &QNetworkReply::finished, handler, &ChartOnlineCheckNetworkReply::requestFinished);
    QObject::connect(reply, &QNetworkReply::downloadProgress, handler, &ChartOnlineCheckNetworkReply::requestDownloadProgress);
    if (client)
        QObject::connect(client, &QObject::destroyed, handler, &ChartOnlineCheckNetworkReply::clientObjectDestroyed);
}

namespace {

QString formDisposition(const QString& name, const QString& fileName = {})
{
    QString value = QStringLiteral("form-data; name=\"%1\"").arg(name);
    if (!fileName.isEmpty())
        value += QStringLiteral("; filename=\"%1\"").arg(fileName);
    return value;
}

// A file part whose file belongs to the form; false when the file cannot be read.
bool appendFilePart(QHttpMultiPart* form, const QString& name, const QString& fileName, const QString& type,
    const QString& path)
{
    auto* file = new QFile(path, form);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        return false;
    }
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, formDisposition(name, fileName));
    part.setHeader(QNetworkRequest::ContentTypeHeader, type);
    part.setBodyDevice(file);
    form->append(part);
    return true;
}

} // namespace

QNetworkReply* WebServiceContext::postFailedRecognition(QNetworkAccessManager& via, const TextParts& textParts,
    const QString& picturePath, const QString& chartInfoPath)
{
    if (!WebAccess::internetAllowed())
        return nullptr;
    QUrl url = WebAccess::makerServerUrl(RecognitionUploadPath);
    if (url.isEmpty()) {
        writeErrorLog(QStringLiteral("Error: WebServiceContext::postFailedRecognition: ") + WebAccess::makerServerMissingText());
        return nullptr;
    }
    url.setQuery(QStringLiteral("action=uploadrecognition"));
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto& [name, text] : textParts) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader, formDisposition(name));
        part.setBody(text.toUtf8());
        form->append(part);
    }
    // The server reads the picture under this name.
    if (!appendFilePart(form, QStringLiteral("fieldNameHere"), QStringLiteral("image.jpg"), QStringLiteral("image/jpeg"),
            picturePath)) {
        delete form;
        return nullptr;
    }
    if (!chartInfoPath.isEmpty())
        appendFilePart(form, QStringLiteral("chartInfo"), QStringLiteral("chart_info.xml"), QStringLiteral("text/xml"),
            chartInfoPath);
    QNetworkReply* reply = via.post(WebAccess::request(url), form);
    form->setParent(reply);
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    return reply;
}
