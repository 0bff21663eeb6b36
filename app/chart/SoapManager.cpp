/*
 * Passes list answers from the client's thread to a waiting thread through one mutex and one wait
 * condition. The waiter calls prepareRequest, sends its request and then calls waitForAnswer; the
 * client calls beginListRequest and ends with a finish method, which stores the outcome under the
 * lock and wakes the waiters.
 */
#include "chart/SoapManager.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QMutexLocker>

SoapManager::SoapManager() = default;
SoapManager::~SoapManager() = default;

void SoapManager::prepareRequest()
{
    QMutexLocker locker(&mutex);
    replyReceived = false;
    errorText.clear();
}

bool SoapManager::waitForAnswer(int waitMs)
{
    // Fixed once before the loop, so a wake-up without an answer does not restart the waiting
    // time.
    QDeadlineTimer deadline(waitMs);
    QMutexLocker locker(&mutex);
    // A failed list sets no reply flag; waiting for the flag alone would miss a quick error.
    while (!replyReceived && errorText.isEmpty())
        if (!replied.wait(&mutex, deadline))
            return replyReceived || !errorText.isEmpty();
    return true;
}

void SoapManager::beginListRequest()
{
    QMutexLocker locker(&mutex);
    replyReceived = false;
    devicesList.clear();
    tracksMap.clear();
    instrumentTargets.clear();
    errorText.clear();
}

void SoapManager::finishWithError(const QString& text)
{
    QMutexLocker locker(&mutex);
    errorText = text;
    replied.wakeAll();
}

void SoapManager::finishTrackList(const QStringList& devices, const TrackMap& tracks)
{
    {
        QMutexLocker locker(&mutex);
        devicesList = devices;
        tracksMap = tracks;
        replyReceived = true;
    }
    // Emitted with the mutex released, because a directly connected slot that locks it would
    // deadlock. The flag is already set, so a thread that begins waiting now returns at once.
    emit cloudTrackList();
    QMutexLocker locker(&mutex);
    replied.wakeAll();
}

void SoapManager::finishInstrumentTargetList(const QList<NamePair>& targets)
{
    {
        QMutexLocker locker(&mutex);
        instrumentTargets = targets;
        replyReceived = true;
    }
    emit cloudInstrumentTargetList();
    QMutexLocker locker(&mutex);
    replied.wakeAll();
}

QString UnavailableSoapManager::unavailableText()
{
    return tr("The colour-QC service client is not available.");
}

void UnavailableSoapManager::getTrackList()
{
    // This clears errorText, so it has to run before finishWithError sets it.
    beginListRequest();
    finishWithError(unavailableText());
}

void UnavailableSoapManager::getInstrumentTargetList()
{
    beginListRequest();
    finishWithError(unavailableText());
}

void UnavailableSoapManager::uploadMeasurementPrint(QString, QString, QString)
{
    qDebug() << "Colour-QC upload skipped:" << unavailableText();
}

void UnavailableSoapManager::uploadMeasurementInstrument(QString, QString, QString)
{
    qDebug() << "Colour-QC upload skipped:" << unavailableText();
}
