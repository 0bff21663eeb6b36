/*
 * Gathers the firmware service's answer as it arrives and, when the transfer ends, turns it into a
 * yes or no for the client that asked. Progress reports move bytes into one buffer; the finish
 * handler adds the remainder and judges the whole, so an "ok" split between two reads still
 * counts. In test mode the text also goes to the client's view.
 */
#include "web/FirmwareUpdateNetworkReply.h"

#include "web/FirmwareServiceClient.h"

#include "http/HttpReply.h"

FirmwareUpdateNetworkReply::FirmwareUpdateNetworkReply(FirmwareServiceClient* client, HttpReply* reply, bool testMode)
    : client(client)
    , clientObject(client ? client->serviceClientObject() : nullptr)
    , reply(reply)
    , testMode(testMode)
{
}

FirmwareUpdateNetworkReply::~FirmwareUpdateNetworkReply()
{
    delete reply.data();
}

bool FirmwareUpdateNetworkReply::isAgreement(const QString& answer)
{
    return answer.trimmed().compare(QLatin1String("ok"), Qt::CaseInsensitive) == 0;
}

FirmwareServiceClient* FirmwareUpdateNetworkReply::liveClient() const
{
    // The plain pointer cannot tell that its target died; the guarded object beside it can.
    return clientObject ? client : nullptr;
}

void FirmwareUpdateNetworkReply::requestDownloadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    FirmwareServiceClient* asker = liveClient();
    if (!asker || !reply)
        return;
    if (testMode) {
        const QString line = QStringLiteral("requestDownloadProgress( %1, %2)   \n").arg(bytesReceived).arg(bytesTotal);
        const QByteArray chunk = reply->readAll();
        collected = QString::fromUtf8(chunk);
        answer += chunk;
        asker->appendFirmwareServiceText(line + collected);
    } else if (asker->lastFirmwareRequestType() == 2) {
        answer += reply->readAll();
    }
}

void FirmwareUpdateNetworkReply::requestFinished()
{
    // Scheduled first so that every early return below still frees this object; the members stay
    // usable until control is back in the event loop.
    deleteLater();
    FirmwareServiceClient* asker = liveClient();
    if (!asker || !reply)
        return;
    const bool failed = reply->error() != HttpReply::NoError;
    if (testMode) {
        const QByteArray rest = reply->readAll();
        collected += QString::fromUtf8(rest);
        answer += rest;
        asker->appendFirmwareServiceText(collected);
        if (asker->lastFirmwareRequestType() != 2)
            return;
        const bool agreed = !failed && isAgreement(QString::fromUtf8(answer));
        asker->appendFirmwareServiceText(QStringLiteral("continueAutomaticFirmwareUpdate  ")
            + (agreed ? QStringLiteral("yes") : QStringLiteral("no")));
        if (agreed)
            asker->continueAfterAgreement();
    } else if (asker->lastFirmwareRequestType() == 2) {
        // What arrived after the last progress report belongs to the answer too.
        answer += reply->readAll();
        // A failed transfer never agrees, even if "ok" had already arrived.
        asker->firmwareAnswer(!failed && isAgreement(QString::fromUtf8(answer)), !failed);
    }
}
