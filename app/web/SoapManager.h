// The client of the outside colour-QC service: checks an account, reads its upload allowance,
// lists the service's print tracks and the connected instrument's targets, and uploads
// measurements, over SOAP 1.1 on https. It lives in a thread of its own; results come back as
// queued signals and, for the two lists, through the fields under `mutex`, on which another thread
// may wait. Calls made from another thread are carried into the client's thread first.
#pragma once

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWaitCondition>

#include <utility>

class SoapHttpTransport;
class SoapStruct;
class SoapMessage;

class SoapManager : public QObject {
    Q_OBJECT

public:
    using NamePair = std::pair<QString, QString>;          // (name, workflow name)
    using TrackMap = QMap<QString, QList<NamePair>>;       // device → its tracks

    SoapManager();
    ~SoapManager() override;

    // Everything below is guarded by `mutex`. A handled list sets `replyReceived`; a failed one sets
    // `errorText`; both wake every thread waiting on `replied`.
    QMutex mutex;
    QWaitCondition replied;
    bool replyReceived = false;
    QStringList devicesList;
    TrackMap tracksMap;
    QList<NamePair> instrumentTargets;
    QString errorText;
    // The stored account; the password never goes on the wire, only its digest.
    QString account;
    QString password;
    // The endpoint; empty until a sign-in or an owner sets one.
    QString url;

    // Called by the waiting thread before it sends a request: forgets the last answer, so an old
    // error is not taken for the new one.
    void prepareRequest();
    // Waits at most waitMs for the answer to the request sent after prepareRequest(); false on a
    // timeout. An answer that came before the wait began counts.
    bool waitForAnswer(int waitMs);

    // The endpoint becomes the configured service address (setting Web/ColourQcUrl).
    void setDefaultUrl();
    // The "Authenticate" header: the account and the SHA-256 of the password in hex. The caller owns it.
    static SoapStruct* createAuthenticateHeader(const QString& account, const QString& password);
    void clearRequestState();

    // The model name of the connected instrument (empty: none connected); the instrument-target
    // list keeps only that instrument's entries. Kept up to date by the main window.
    static void setConnectedModel(const QString& modelName);
    static QString notConfiguredText();

public slots:
    // Signs in (testAccountOnly false: with a stored endpoint only the allowance is asked, with the
    // stored account) or checks the given account (true).
    virtual void connectAccount(QString account, QString password, bool testAccountOnly);
    virtual void getSubscriptionInfo();
    virtual void getTrackList();
    virtual void getInstrumentTargetList();
    // Upload the file under fileName to a print track or an instrument target; the service's
    // answer comes as fileUploaded.
    virtual void uploadMeasurementPrint(QString trackWorkflowName, QString filePath, QString fileName);
    virtual void uploadMeasurementInstrument(QString workflowName, QString filePath, QString fileName);
    virtual void abortCurrentRequest();

signals:
    // The account's state as the status bar shows it, and "used / limit" of its uploads.
    void updateCloudInformationLabels(const bool& connected, const QString& status, const QString& uploads);
    void cloudTrackList(QStringList devices, SoapManager::TrackMap tracks);
    void cloudInstrumentTargetList(QList<SoapManager::NamePair> targets);
    void fileUploaded(const bool& uploaded);
    // The answer to an account check the user asked for on the Settings page.
    void accountValidity(const bool& valid);
    // The service's API address, to keep for the next start.
    void writeUrlSettings(const QString& url);

protected:
    // For implementations that answer lists themselves, in the client's thread.
    void beginListRequest();
    void finishWithError(const QString& text);
    void finishTrackList(const QStringList& devices, const TrackMap& tracks);
    void finishInstrumentTargetList(const QList<NamePair>& targets);

private slots:
    void getNetworkReply();

private:
    // True when the call came from another thread and has been queued into the client's own.
    template <class Call>
    bool queuedFromOtherThread(Call call);
    // Sends message to the endpoint; with none configured, fails at once.
    void send(SoapMessage& message);
    // A message whose header authenticates the stored account.
    SoapMessage messageWithStoredAccount();
    void sendMethod(const QString& method);
    void upload(const char* operation, const char* workflowField, const QString& workflow, const QString& filePath,
        const QString& fileName, bool withBaseline);
    void handleAnswer(const SoapMessage& answer);

    SoapHttpTransport* transport = nullptr;
    bool testAccountOnly = false;
    bool apiUrlReceived = false;
};
