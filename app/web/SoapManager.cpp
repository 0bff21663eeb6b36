/*
 * Talks to the colour-QC service over SOAP. Request methods build a message with the account
 * header and pass it to the transport; the answer is sorted by its response name into signals,
 * stored lists or an error text. Calls from another thread are queued to the object's own thread,
 * where the transport lives. One mutex guards the endpoint, the results and the error text, and a
 * condition wakes threads waiting for them. A waiting thread calls prepareRequest, then the
 * request, then waitForAnswer.
 */
#include "web/SoapManager.h"

#include "http/HttpReply.h"
#include "foundation/Logs.h"
#include "soap/SoapHttpTransport.h"
#include "web/HttpTransportModule.h"
#include "web/WebAccess.h"

#include <kandrel/settings.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QThread>
#include <QUrl>

namespace {

// One model name shared by all clients in the process, with its own lock because no single
// client's mutex could guard it.
struct ConnectedModel {
    QMutex lock;
    QString name;
};

ConnectedModel& connectedModel()
{
    static ConnectedModel model;
    return model;
}

// Only JSON strings come through: a number or a missing member gives an empty string.
QString member(const QJsonObject& object, const char* name)
{
    return object.value(QLatin1String(name)).toString();
}

} // namespace

SoapManager::SoapManager()
    : transport(new SoapHttpTransport({&WebAccess::internetAllowed, &WebAccess::request, &HttpTransportModule::factory}))
{
    // A child, so that it follows the client into its thread.
    transport->setParent(this);
    connect(transport, qOverload<>(&SoapHttpTransport::responseReady), this, &SoapManager::getNetworkReply);
}

SoapManager::~SoapManager() = default;

void SoapManager::setConnectedModel(const QString& modelName)
{
    QMutexLocker locker(&connectedModel().lock);
    connectedModel().name = modelName;
}

QString SoapManager::notConfiguredText()
{
    return WebAccess::colourQcMissingText();
}

// Resets the flag and error in the caller's thread. A request from another thread is only queued,
// so its own reset may come too late, and waitForAnswer would return at once on the previous
// outcome.
void SoapManager::prepareRequest()
{
    QMutexLocker locker(&mutex);
    replyReceived = false;
    errorText.clear();
}

bool SoapManager::waitForAnswer(int waitMs)
{
    // The deadline is fixed once, so wake-ups that bring no result do not lengthen the total wait.
    QDeadlineTimer deadline(waitMs);
    QMutexLocker locker(&mutex);
    // A failed list sets no reply flag; waiting for the flag alone would miss a quick error.
    while (!replyReceived && errorText.isEmpty())
        if (!replied.wait(&mutex, deadline))
            return replyReceived || !errorText.isEmpty();
    return true;
}

void SoapManager::clearRequestState()
{
    QMutexLocker locker(&mutex);
    replyReceived = false;
    devicesList.clear();
    tracksMap.clear();
    instrumentTargets.clear();
    errorText.clear();
}

void SoapManager::beginListRequest()
{
    clearRequestState();
}

// The text must not be empty: waitForAnswer recognises a failure only by a non-empty error text.
void SoapManager::finishWithError(const QString& text)
{
    QMutexLocker locker(&mutex);
    errorText = text;
    replied.wakeAll();
}

// Lists and flag change under one lock, so a woken thread finds them complete.
void SoapManager::finishTrackList(const QStringList& devices, const TrackMap& tracks)
{
    QMutexLocker locker(&mutex);
    devicesList = devices;
    tracksMap = tracks;
    replyReceived = true;
    // Every receiver lives in another thread: emitting only queues, the lock is safe to hold.
    emit cloudTrackList(devices, tracks);
    replied.wakeAll();
}

void SoapManager::finishInstrumentTargetList(const QList<NamePair>& targets)
{
    QMutexLocker locker(&mutex);
    instrumentTargets = targets;
    replyReceived = true;
    emit cloudInstrumentTargetList(targets);
    replied.wakeAll();
}

void SoapManager::setDefaultUrl()
{
    const QUrl endpoint = WebAccess::colourQcUrl();
    QMutexLocker locker(&mutex);
    url = endpoint.toString();
}

// The password is sent as the 64 lower-case hex digits of the SHA-256 of its UTF-8 bytes.
SoapStruct* SoapManager::createAuthenticateHeader(const QString& account, const QString& password)
{
    auto* header = new SoapStruct({QStringLiteral("Authenticate"), {}});
    header->insert(new SoapSimpleType({QStringLiteral("Username"), {}}, account));
    header->insert(new SoapSimpleType({QStringLiteral("Password"), {}},
        QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex())));
    return header;
}

// True means the call was queued and the caller must return at once. The queued call enters the
// same method again on the right thread, where this gives false and the work is done. The callable
// has to hold copies of its arguments, since it runs after the caller's frame has gone.
template <class Call>
bool SoapManager::queuedFromOtherThread(Call call)
{
    if (QThread::currentThread() == thread())
        return false;
    // The transport and its replies belong to the client's thread: the call goes there.
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
    return true;
}

void SoapManager::send(SoapMessage& message)
{
    QString endpoint;
    {
        QMutexLocker locker(&mutex);
        endpoint = url;
    }
    // setDefaultUrl takes the mutex itself, so the lock above is confined to its block. For the
    // same reason send must not be called with the mutex held.
    if (endpoint.isEmpty()) {
        setDefaultUrl();
        QMutexLocker locker(&mutex);
        endpoint = url;
    }
    if (endpoint.isEmpty()) {
        writeErrorLog(QStringLiteral("Error: SoapManager: ") + notConfiguredText());
        finishWithError(notConfiguredText());
        return;
    }
    transport->setHost(endpoint);
    transport->submitRequest(message, QUrl(endpoint).path(QUrl::FullyDecoded));
}

// Takes the mutex, so callers must not hold it.
SoapMessage SoapManager::messageWithStoredAccount()
{
    SoapMessage message;
    QMutexLocker locker(&mutex);
    message.addHeaderItem(createAuthenticateHeader(account, password));
    return message;
}

void SoapManager::sendMethod(const QString& method)
{
    SoapMessage message = messageWithStoredAccount();
    message.setMethod(method);
    send(message);
}

void SoapManager::connectAccount(QString account, QString password, bool testAccountOnly)
{
    if (queuedFromOtherThread([this, account, password, testAccountOnly] { connectAccount(account, password, testAccountOnly); }))
        return;
    // Kept until the next call, because handleAnswer needs it to tell an account test from a real
    // connection.
    this->testAccountOnly = testAccountOnly;
    bool haveEndpoint = false;
    {
        QMutexLocker locker(&mutex);
        haveEndpoint = !url.isEmpty();
    }
    // With a known endpoint a real connection goes straight to the subscription query. A test
    // still sends Get_API_URL, because the answer to that call is what proves the given
    // credentials.
    if (!testAccountOnly && haveEndpoint) {
        getSubscriptionInfo();
        return;
    }
    if (!haveEndpoint)
        setDefaultUrl();
    SoapMessage message;
    message.addHeaderItem(createAuthenticateHeader(account, password));
    message.setMethod(QStringLiteral("Get_API_URL"));
    send(message);
}

void SoapManager::getSubscriptionInfo()
{
    if (queuedFromOtherThread([this] { getSubscriptionInfo(); }))
        return;
    sendMethod(QStringLiteral("GetSubscriptionInfo"));
}

void SoapManager::getTrackList()
{
    if (queuedFromOtherThread([this] { getTrackList(); }))
        return;
    // Old lists are dropped before sending, so a failed request cannot leave them looking like its
    // result.
    clearRequestState();
    sendMethod(QStringLiteral("TrackList"));
}

void SoapManager::getInstrumentTargetList()
{
    if (queuedFromOtherThread([this] { getInstrumentTargetList(); }))
        return;
    clearRequestState();
    sendMethod(QStringLiteral("InstrumentTargetList"));
}

void SoapManager::uploadMeasurementPrint(QString trackWorkflowName, QString filePath, QString fileName)
{
    if (queuedFromOtherThread([=, this] { uploadMeasurementPrint(trackWorkflowName, filePath, fileName); }))
        return;
    upload("SendFile", "Trackname", trackWorkflowName, filePath, fileName, false);
}

void SoapManager::uploadMeasurementInstrument(QString workflowName, QString filePath, QString fileName)
{
    if (queuedFromOtherThread([=, this] { uploadMeasurementInstrument(workflowName, filePath, fileName); }))
        return;
    upload("SendIIFile", "ITWorkflowName", workflowName, filePath, fileName, true);
}

// Nests a File struct in the operation's struct and sends it in the message body. The whole file
// is held in memory as Base64, four characters for every three bytes: 3 MB become 4 MB of text.
void SoapManager::upload(const char* operation, const char* workflowField, const QString& workflow, const QString& filePath,
    const QString& fileName, bool withBaseline)
{
    SoapMessage message = messageWithStoredAccount();
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "Could not open measurement";
        return;
    }
    auto* operationStruct = new SoapStruct({QLatin1String(operation), {}});
    auto* fileStruct = new SoapStruct({QStringLiteral("File"), {}});
    fileStruct->insert(new SoapSimpleType({QStringLiteral("Filename"), {}}, fileName));
    fileStruct->insert(new SoapSimpleType({QLatin1String(workflowField), {}}, workflow));
    if (withBaseline)
        fileStruct->insert(new SoapSimpleType({QStringLiteral("Baseline"), {}}, 0));
    fileStruct->insert(new SoapSimpleType({QStringLiteral("Base64string"), {}}, QString::fromLatin1(file.readAll().toBase64())));
    operationStruct->insert(fileStruct);
    message.body().insert(operationStruct);
    send(message);
}

void SoapManager::abortCurrentRequest()
{
    if (queuedFromOtherThread([this] { abortCurrentRequest(); }))
        return;
    if (HttpReply* running = transport->currentReply(); running && running->isRunning())
        running->abort();
}

void SoapManager::getNetworkReply()
{
    const SoapMessage answer = transport->response();
    // Answers only: a request carries the account's credentials.
    writeLog(answer.toXml(), MessageLogKind);
    handleAnswer(answer);
}

void SoapManager::handleAnswer(const SoapMessage& answer)
{
    QMutexLocker locker(&mutex);
    const QString response = answer.method().name().name;
    const QString result = answer.returnValue().toString();

    // A leading "E" is read as a refused login for every response but SendIIFileResponse. JSON
    // lists and objects start with a bracket or brace and so never end up here.
    if (!result.isEmpty() && result.startsWith(QLatin1Char('E')) && response != QLatin1String("SendIIFileResponse")) {
        if (testAccountOnly)
            emit accountValidity(false);
        else
            emit updateCloudInformationLabels(false, QStringLiteral("Disconnected"), QString());
        errorText = tr("Invalid username or password");
        replied.wakeAll();
        return;
    }
    if (response == QLatin1String("Fault")) {
        errorText = apiUrlReceived ? tr("Cloud connection failed. Check username and password.") : tr("Cloud connection failed.");
        // Forgetting the endpoint makes the next connection ask for it again, starting from the
        // configured address.
        url.clear();
        replied.wakeAll();
        return;
    }

    // Parsed for every response, though only the JSON branches use it; other text gives a document
    // that is no array and whose object is empty.
    const QJsonDocument json = QJsonDocument::fromJson(result.toUtf8());
    const auto unreadableList = [&] {
        // Stored as an empty list, a garbled answer would read as "the account has no tracks".
        writeErrorLog(QStringLiteral("Error: SoapManager::getNetworkReply: %1 is not a JSON array").arg(response));
        errorText = tr("The colour-QC service sent an answer that could not be read.");
        replied.wakeAll();
    };
    if (response == QLatin1String("Get_API_URLResponse")) {
        // A test ends with its verdict: the received address is neither stored nor announced.
        if (testAccountOnly) {
            emit accountValidity(true);
            return;
        }
        emit writeUrlSettings(result);
        url = result;
        apiUrlReceived = true;
        // The address is stored before this call because send reads it. The lock is released
        // because getSubscriptionInfo runs directly on this thread and takes the same mutex, so it
        // would block on itself.
        locker.unlock();
        getSubscriptionInfo();
        locker.relock();
    } else if (response == QLatin1String("SendFileResponse") || response == QLatin1String("SendIIFileResponse")) {
        const bool uploaded = result == QLatin1String("true");
        emit fileUploaded(uploaded);
        if (uploaded) {
            // Asks for the upload count again, as it has just changed; unlocked for the same
            // reason as above.
            locker.unlock();
            getSubscriptionInfo();
            locker.relock();
        }
    } else if (response == QLatin1String("GetSubscriptionInfoResponse")) {
        const QJsonObject info = json.object();
        emit updateCloudInformationLabels(
            true, QStringLiteral("Connected"), member(info, "UploadsUsed") + QStringLiteral(" / ") + member(info, "UploadsLimit"));
    } else if (response == QLatin1String("TrackListResponse")) {
        if (!json.isArray())
            return unreadableList();
        QStringList devices;
        TrackMap tracks;
        // Devices keep the order of first appearance while tracks are grouped under them: entries
        // for A, B, A give the devices A, B and two tracks under A. An empty array is a valid
        // answer with no tracks.
        for (const QJsonValue& entry : json.array()) {
            const QJsonObject track = entry.toObject();
            const QString device = member(track, "Device");
            if (!devices.contains(device))
                devices << device;
            tracks[device].append({member(track, "TrackName"), member(track, "TrackWorkflowName")});
        }
        devicesList = devices;
        tracksMap = tracks;
        replyReceived = true;
        emit cloudTrackList(devices, tracks);
    } else if (response == QLatin1String("InstrumentTargetListResponse")) {
        if (!json.isArray())
            return unreadableList();
        QList<NamePair> targets;
        QString model;
        {
            // Copied out so that the model's lock is held only briefly. setConnectedModel takes
            // that lock alone, so the two locks are never taken in opposite order.
            QMutexLocker modelLocker(&connectedModel().lock);
            model = connectedModel().name;
        }
        const QString serial = QString::fromLatin1(Zudiruv_Get_s_pSerialNumber2());
        for (const QJsonValue& entry : json.array()) {
            // Every string ends with an empty one, so without this an unknown model would match
            // any instrument name.
            if (model.isEmpty())
                break;
            const QJsonObject target = entry.toObject();
            // The service's name may carry a prefix: "Maker X2" matches the model "X2". The serial
            // number must be equal.
            if (member(target, "InstrumentName").endsWith(model) && member(target, "InstrumentSerial") == serial)
                targets.append({member(target, "TargetName"), member(target, "ITWorkflowName")});
        }
        instrumentTargets = targets;
        replyReceived = true;
        emit cloudInstrumentTargetList(targets);
    }
    // Also reached by responses that set neither flag nor error; a waiting thread then checks its
    // condition and goes on waiting.
    replied.wakeAll();
}
