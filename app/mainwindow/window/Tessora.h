// The program's one main window: the form, the workflow and tool pages, the instrument panel in
// the footer and the status timer that notices a lost link. Built by main() on its own stack,
// hidden until the start-up data are ready, destroyed after the event loop.
#pragma once

#include "mainwindow/MainWindowForm.h"

#include "foundation/CommandLine.h"

#include "chart/camera/QrCodeReader.h"

#include "kandrel/records.h"

#include <QEvent>
#include <QMainWindow>
#include <QMap>
#include <QString>
#include <QThread>
#include <QTimer>
#include <QVariantMap>

#include <memory>

class ChartCollection;
class ConfigFilesRetriever;
class GlobalEventListener;
class HandheldSync;
class Job;
class QProgressDialog;
class SoapManager;
class InstrumentConnection;
class InstrumentProperties;
class JobSelectionThread;
class WorkflowPage;

class Tessora : public QMainWindow {
    Q_OBJECT
public:
    explicit Tessora(bool commandLineRun);
    ~Tessora() override;

    // The window's widgets, for its own parts in this folder; pages reach them through the hosts.
    MainWindowForm ui;

    // The program's command line. A job file or a target identification makes this a command-line
    // run in easy mode that opens the chart workflow.
    void takeCommandLine(const CommandLine& commandLine);
    const CommandLine& commandLine() const { return commandLine_; }
    // The network instrument to connect to, as "IP:" on the command line names it.
    void setInstrumentAddress(const QString& ipAddress, const QString& tcpPort);
    // The connection given on the command line is used once: the settings page takes it over.
    void forgetCommandLineConnection();

    bool easyMode() const { return easyMode_; }
    bool commandLineRun() const { return commandLineRun_; }
    // The job kind of the workflow on show; 0 on the start page.
    int currentJobKind() const { return currentJobKind_; }
    // The kind of the job given on the command line, loaded at the end of start-up.
    int commandLineJobKind() const { return commandLineJobKind_; }
    // The Options menu's debug mode: the device library logs its commands.
    bool debugMode() const { return debugMode_; }

    WorkflowPage* activeWizard() const;
    // The start page's workflow and tool buttons open their pages.
    void connectWorkflowButtons();
    // The instrument connection's signals reach the window (made by start-up).
    void followInstrumentConnection(InstrumentConnection* connection);
    // The page of a key if it has been built (pages are built when first opened).
    WorkflowPage* page(const QString& key) const;
    void setWizardButtonsEnabled(bool enable);
    void disconnectInstrumentNow();
    void updateVersionLabels();
    void updateConnectionTypeLabel();
    bool isToolBusy() const;
    // The data folder was filled by an older program version (setting AppDataVersion).
    static bool isDataFolderOutdated();
    QTimer& statusTimer() { return statusTimer_; }

    // The colour-QC service client of the whole run (started when first asked, if the window has not
    // been painted yet) and the thread it lives in.
    SoapManager* cloudClient();
    const QThread& cloudThread() const { return cloudThread_; }

    // The record of the one-click identification, and the thread that finds the job it names.
    const ZudiruvTarget& identificationTarget() const { return identificationTarget_; }
    JobSelectionThread* jobSelectionThread() const { return jobSelectionThread_; }

signals:
    void advancedModeSelected(bool easyMode);
    void instrumentConnectionEnd(bool connected);
    void mainWindowResized();

public slots:
    // Workflow and navigation.
    void chartTypeJobSelected();
    void toolsSelected();
    // A signal (SIGTERM, SIGINT, the session's SIGHUP): the program quits without asking; a running
    // measurement stops with its backup kept for the next start, job files stay as stored. An
    // interactive session ends with 0; a command-line run that had not finished ends with 1 and its
    // ERROR line, one whose end was decided keeps that end.
    void endSession(int signal);

    // Instrument connection.
    void disconnectInstrument();
    void disconnectInstrument_SpectralUnitDetached();
    void instrumentConnected(bool ok);
    void DisplayDeviceDebugWidgets(bool logEnabled, bool logSupported, bool downloadSupported, bool deleteSupported);
    void downloadConfiguration(QString fileName, bool acceptUserInteraction, bool continueCheckAfterDownload = false);
    void fileDownloaded(bool downloaded);

    // Start-up end and services.
    void dataInitialized();
    void displayZudiruvWarningBox(const char* warningStr, char** optArgs);
    void onMenuEnableDebugMode();
    void onMenuDisableDeviceDebuging();
    void onActionDeleteLogfiles();
    void onActionDownloadLogfiles();
    void onSyncNox();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void openWorkflow(QPushButton* button, int kind, const QString& key);
    void showPage(WorkflowPage* page, const QString& key);
    void connectUnitTabs(WorkflowPage* page);
    // The page of a key, built on first use.
    WorkflowPage* pageFor(const QString& key);
    void checkToolButton(QPushButton* checked);
    void keepCheckedButtons();
    // The Tools menu bar entry shows exactly while one of its actions is offered.
    void showToolsMenuWhenItOffersSomething();
    void fitIntoScreen();
    void saveWindowGeometry();
    void moveDataFolderIfChanged();
    // Loads the command-line job and opens its workflow; false when the run ends here.
    bool startCommandLineJob();
    // The command-line job cannot run: the box, the line on the standard output, exit code 1. The job
    // file was not found (`found` false), or it does not read as a job, or the system kept it from
    // being read (`systemFailure`, with the system's reason).
    void failCommandLineJob(bool found, const QString& systemFailure = {});
    // Options menu: the instrument's log actions wait while another operation holds the instrument.
    void holdLogActionsWhileInstrumentBusy();
    // Follows the counts of the handheld synchronisation manager, once it exists.
    void watchSyncManager();
    // A command-line run that cannot go on: the load window goes, the line (when given) goes to the
    // standard output and the program ends with 1.
    void endCommandLineRun(const QByteArray& outputLine = {});
    // A command-line run whose instrument link was lost ends, its line naming the job and the loss.
    void endCommandLineRunOnLostLink();
    void createJobSelectionThread();
    // The end of an identification: a command-line run's interactive or minimal ending.
    void endIdentification(const QString& title, const QString& message, const QString& detail = {});

    GlobalEventListener* eventListener_ = nullptr;
    CommandLine commandLine_;
    bool commandLineRun_;
    bool easyMode_ = false;
    int currentJobKind_ = 0;
    int commandLineJobKind_ = 0;
    // Set once the window closes: a lost instrument is no more news then.
    bool closing_ = false;
    bool debugMode_ = false;
    // Deleted when its thread ends.
    SoapManager* cloudClient_ = nullptr;
    bool networkServicesStarted_ = false;
    QThread cloudThread_;
    // The record the identification photographs the sheet into and reads its QR code into; the
    // wizard's job receives a copy of its camera data.
    ZudiruvTarget identificationTarget_{};
    // Lives as long as the window.
    JobSelectionThread* jobSelectionThread_ = nullptr;
    QTimer statusTimer_;
    QMap<QString, WorkflowPage*> wizards_;
    QMap<QString, WorkflowPage*> toolPages_;
    QVariantMap noxFoldersDateTime_;
    std::unique_ptr<HandheldSync> handheldSync_;
    // Log actions this window disabled because the instrument was busy; enabled again when it is not.
    QList<QAction*> logActionsHeldBack_;
    // The chart definitions of the job kinds 3, 4, 7 and 8, for the wizards of those kinds.
    QList<ChartCollection*> chartCollections_;

private slots:
    // The start page's buttons (connected by name where the form connects them).
    void advancedModeSelected();
    void connectInstrument();
    void Synchronize();
    void applicationEvent(QObject* obj, QEvent::Type type);
    void InstrumentConnectionEnd();
    // The spectral unit is missing: found by a connection attempt, or by a step while connected.
    void spectralUnitDetached();
    // The colour-QC client's answers.
    void updateCloudInformationLabels(const bool& connected, const QString& status, const QString& jobs);
    void writeUrlSettings(const QString& url);
    void spotTypeJobSelected();
    void pictalTypeJobSelected();
    void qualifyTypeJobSelected();
    void controlTypeJobSelected();
    void settingsSelected();
    // The instrument connection's news.
    void setAccessibleWizards(bool wizardEnabled);
    void setCurrentDevice(int device);
    void devicePropListChanged(InstrumentProperties* properties);
    void instrumentPowerOff();
    void instrumentDisconnected();
    void instrumentInBootrom();

    void arrowKeysPressEvent(QObject* obj, int key, bool isKeyRelease);
    void StackedWidgetCurrentChanged(int index);
    void onMenuQuit();
    void CloseZudiruvnoxTab(int index);
    void displayDQCWizard() {}
    void OnCheckStatusTimerEvent();
    void displayAccountValidity(const bool& result);
    void showLoadingScreen();
    void onPlaxigen();
    void onActionUserManual();
    void onMenuEnableDeviceDebugging();
    void onActionDownloadLogfilesCanceled();
    void onActionDownloadLogfilesFinished();
    // The handheld unit's synchronisation panel and tools.
    void ShowSyncGlobalInf();
    void openNoxExplorer();

    // One-click identification of the sheet on the table by its QR code.
    void identifyTargetWithQrCode();
    void targetIdentificationSuccessful(QString jobname, QrCodeParameters parameters);
    void cancelTargetIdentification();
    void identificationStarted();
    void targetIdentificationFailed(QString error, QString detailed_error);
    void targetIdentificationCanceled();
    // Every end of an identification but a handed-over job: the load window goes, the box (none
    // for an empty message), the table moves and the buttons come back; a command-line run ends
    // with 1. The minimal mode of a command-line run offers Retry instead.
    void identificationInterrupted(const QString& msgbox_title = {}, const QString& msgbox_message = {},
        const QString& detailed_message = {});
    void identificationInterruptedMinimalMode(const QString& msgbox_title = {}, const QString& msgbox_message = {},
        const QString& detailed_message = {});

private:
    WorkflowPage* activeToolPage() const;
    bool leaveCurrentPage(bool closing);
    void showToolsPage();
    // The job-list tabs of the workflow on show follow the mode and whether a handheld unit is connected.
    void refreshJobListTabs(bool easy);
    void updateUnitTabsClosable();
    void updateUnitTabButtons();
    static void restoreApplicationData();
    // The progress dialog of a running download of the instrument's log files.
    QProgressDialog* logDownloadDialog = nullptr;
    // The system's proxy, then the colour-QC client: once per run, before any request.
    void startNetworkServices();
    void startCloudClient();
    void stopCloudClient();
    // Fetches the configuration files asked for, one after the other; made on the first request.
    ConfigFilesRetriever* configRetriever = nullptr;
};

// The one main window; set first thing in its constructor and never cleared.
extern Tessora* mainWindowInstance;

// Whether the instrument's link was found lost since it connected, or is found lost now.
bool instrumentFoundLost();
