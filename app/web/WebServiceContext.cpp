#include "web/WebServiceContext.h"

#include "web/ChartOnlineCheckNetworkReply.h"
#include "web/FirmwareServiceClient.h"
#include "web/FirmwareUpdateNetworkReply.h"
#include "web/WebAccess.h"

#include "foundation/Logs.h"
#include "foundation/VersionTexts.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

const QString WebServiceContext::FirmwareServicePath = QStringLiteral("/TessoraWeb/webservice/firmware_service.php");
const QString WebServiceContext::ChartsRepositoryPath = QStringLiteral("/TessoraWeb/modules/charts/ChartsRepository.php");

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
