// The client of the outside colour-QC service as the chart pages use it: lists of the user's
// devices with their print tracks and of the connected instrument's targets, and measurement
// uploads. It lives in a thread of its own; the pages send it requests through queued signals and
// wait on its condition for the answer.
#pragma once

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWaitCondition>

#include <utility>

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
    QString account;
    QString password;
    QString url;

    // Called by the waiting thread before it sends a request: forgets the last answer, so an old
    // error is not taken for the new one.
    void prepareRequest();
    // Waits at most waitMs for the answer to the request sent after prepareRequest(); false on a
    // timeout. An answer that came before the wait began counts.
    bool waitForAnswer(int waitMs);

public slots:
    virtual void getTrackList() = 0;
    virtual void getInstrumentTargetList() = 0;
    virtual void abortCurrentRequest() = 0;
    // Upload the file under fileName to a print track or an instrument target; the service's
    // answer comes as fileUploaded.
    virtual void uploadMeasurementPrint(QString trackWorkflowName, QString filePath, QString fileName) = 0;
    virtual void uploadMeasurementInstrument(QString workflowName, QString filePath, QString fileName) = 0;

public:
    // Signs in with the account, in the client's thread; the answers come as the signals below.
    // True when the service accepted the account. A client without a service (the stand-in)
    // answers nothing, so the status stays "Disconnected".
    virtual bool connectAccount(const QString& /*account*/, const QString& /*password*/) { return false; }

signals:
    void cloudTrackList();
    void cloudInstrumentTargetList();
    void fileUploaded(const bool& uploaded);
    // The service moved: the address to keep for the next start.
    void writeUrlSettings(const QString& url);
    // The account's state as the status bar shows it, and the count of its jobs.
    void updateCloudInformationLabels(const bool& connected, const QString& status, const QString& jobs);
    // The answer to an account check the user asked for on the Settings page.
    void accountValidity(const bool& valid);

protected:
    // For the implementations, in the client's thread: start handling a list request, then end it
    // with the lists filled or with an error text.
    void beginListRequest();
    void finishWithError(const QString& text);
    void finishTrackList(const QStringList& devices, const TrackMap& tracks);
    void finishInstrumentTargetList(const QList<NamePair>& targets);
};

// The client while no colour-QC service transport is built: every list fails at once, nothing is
// ever uploaded.
class UnavailableSoapManager : public SoapManager {
    Q_OBJECT

public:
    static QString unavailableText();

public slots:
    void getTrackList() override;
    void getInstrumentTargetList() override;
    void abortCurrentRequest() override {}
    void uploadMeasurementPrint(QString trackWorkflowName, QString filePath, QString fileName) override;
    void uploadMeasurementInstrument(QString workflowName, QString filePath, QString fileName) override;
};
