// The main window's construction, lifetime and shutdown, and the end of start-up.
#include "mainwindow/Tessora.h"

#include "chart/definition/ChartCollection.h"
#include "chart/wizards/ChartJobEditing.h"
#include "vlt/VltJobEditing.h"
#include "pictal/PictalJobEditing.h"
#include "spot/SpotJobEditing.h"
#include "mainwindow/TessoraWizardHost.h"

#include "foundation/AfterFirstPaint.h"
#include "foundation/ErrorLine.h"
#include "foundation/ColourTransforms.h"
#include "foundation/CopyWindow.h"
#include "foundation/Constants.h"
#include "foundation/InstrumentModelWords.h"
#include "foundation/LoadWindow.h"
#include "foundation/LinkLoss.h"
#include "foundation/Logs.h"
#include "foundation/ObjectRegistry.h"
#include "foundation/ProgramEnd.h"
#include "foundation/PromptService.h"
#include "foundation/RecordText.h"
#include "foundation/Settings.h"
#include "foundation/StoppedRun.h"
#include "foundation/Utils.h"
#include "foundation/WarningRelay.h"
#include "foundation/WorkflowPage.h"
#include "mainwindow/ChartGenerator.h"
#include "mainwindow/GlobalEventListener.h"
#include "mainwindow/InstrumentConnection.h"
#include "mainwindow/InstrumentModelTests.h"
#include "mainwindow/JobSelectionThread.h"
#include "mainwindow/StartUpData.h"
#include "jobs/Job.h"
#include "jobs/JobButton.h"
#include "mainwindow/HandheldSync.h"
#include "mainwindow/UnitToolPages.h"
#include "nox/GZudiruvNoxDeviceFS.h"
#include "reports/QcVerdictEvaluator.h"
#include "wizard/GEditJobDialog.h"

#include "kandrel/errors.h"
#include "kandrel/library.h"
#include "kandrel/link.h"
#include "kandrel/settings.h"
#include "kandrel/target.h"
#include "kandrelvlt/kandrelvlt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLayout>
#include <QScreen>
#include <QShortcut>
#include <QSettings>
#include <QUrl>

#include <algorithm>
#include <iterator>
#include <typeinfo>

Tessora* mainWindowInstance = nullptr;

namespace {

const QString LocalFolderName = QStringLiteral("Local (Zudiruv QMX, Pivra)");
const QString ProgramVersion = QStringLiteral("4.7.19");

// The unit's files over the device library, unless a test put a unit of its own in place.
void installUnitFileSystem()
{
    GZudiruvNoxFS* current = GZudiruvNoxFS::instance();
    if (typeid(*current) == typeid(GZudiruvNoxFS))
        delete GZudiruvNoxFS::install(new GZudiruvNoxDeviceFS(isNoxInstrument));
}

} // namespace

Tessora::Tessora(bool commandLineRun)
    : commandLineRun_(commandLineRun)
{
    mainWindowInstance = this;
    // Where the data are is settled before anything reads them.
    const QString dataFolder = Utils::GetDataFolder();
    if (!dataFolder.isEmpty() && !QDir(dataFolder).exists())
        Settings::setValue(Settings::AppDataPath, Utils::GetBaseFolder());
    moveDataFolderIfChanged();
    if (isDataFolderOutdated())
        restoreApplicationData();
    StartUpData startUpData;

    ui.setupUi(this);
    // Job buttons live below this layer and ask the connection about the unit through this hook.
    JobButton::setInstrumentTests({isNoxInstrument, isPvqInstrument});
    installUnitFileSystem();

    QFile styleSheet(QStringLiteral(":/Stylessheets/Ui/qss/tessora.qss"));
    if (styleSheet.open(QIODevice::ReadOnly | QIODevice::Text))
        ui.stackedWidget->setStyleSheet(QString::fromUtf8(styleSheet.readAll()));

    currentJobKind_ = 0;
    easyMode_ = Settings::value(Settings::WizardMode).toString() == QLatin1String("Easy");

    {
        QSettings settings(Utils::GetSettingsFilePath(), QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("Geometry"));
        restoreGeometry(settings.value(QStringLiteral("MainWindowGeometry")).toByteArray());
        restoreState(settings.value(QStringLiteral("state")).toByteArray(), 0);
    }
    fitIntoScreen();
    // Contents whose minimum outgrows the screen (a footer full of texts after a link came back,
    // the pages of a unit's workflows) are clipped or scroll; they never push the window past the
    // screen it is on.
    if (layout())
        layout()->setSizeConstraint(QLayout::SetNoConstraint);

    const QVariant warnings = Settings::value(Settings::ShowMeasurementConditionWarnings);
    Settings::storeUnlessHeld(Settings::ShowMeasurementConditionWarnings, warnings);
    Zudiruv_Set_s_bMeasurementConditionWarnings(warnings.toInt() != Settings::Never ? 1 : 0);
    Settings::storeUnlessHeld(Settings::EnableTransmissionWorkflow, Settings::value(Settings::EnableTransmissionWorkflow));

    ui.button_Invisible->hide();
    ui.button_Invisible2->hide();
    ui.pushButtonAdvanced->setChecked(!easyMode_);
    ui.deviceImage->hide();
    if (!Settings::value(Settings::Qualify).toBool()) {
        ui.buttonQualify->hide();
        ui.spacerAboveQualify->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    } else {
        // A sixth workflow button makes the column taller than a 1366 x 768 screen leaves it;
        // without the gaps above the buttons it fits, and the layout's spacing still parts them.
        for (QSpacerItem* gap : {ui.spacerAboveChartMeasurement, ui.spacerAboveVeltane, ui.spacerAboveQualify,
                                 ui.spacerAboveSpotMeasurement, ui.spacerAboveImageQuality, ui.spacerAboveInvisible,
                                 ui.spacerAboveTools, ui.spacerAboveSettings, ui.spacerAboveInvisible2})
            gap->changeSize(20, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    }
    if (!connect(ui.pushButtonAdvanced, SIGNAL(clicked()), this, SLOT(advancedModeSelected())))
        writeErrorLog(QStringLiteral("Error: Tessora cannot connect signal clicked to advancedModeSelected"));

    ui.actionCalibrationtool->setEnabled(false);
    ui.actionCalibrationtool->setVisible(false);
    Zudiruv_Set_UseSerialDriver(0);
    ui.actionSyncNox->setEnabled(false);
    ui.actionSyncNox->setVisible(false);
    // Hidden, not removed: the folder synchronisation of a handheld unit is offered only here.
    showToolsMenuWhenItOffersSomething();
    for (QAction* action : {ui.actionEnable_device_debugging, ui.actionDisable_Device_Debugging,
                            ui.actionDownload_logfiles, ui.actionDelete_Logfiles})
        action->setVisible(false);
    ui.labelStatusDeviceDebugMode->hide();
    ui.buttonOneClick->hide();
    connect(ui.actionEnable_Debug_Mode, &QAction::changed, this, &Tessora::onMenuEnableDebugMode);
    connect(ui.actionEnable_device_debugging, &QAction::triggered, this, &Tessora::onMenuEnableDeviceDebugging);
    connect(ui.actionDisable_Device_Debugging, &QAction::triggered, this, &Tessora::onMenuDisableDeviceDebuging);
    connect(ui.actionDownload_logfiles, &QAction::triggered, this, &Tessora::onActionDownloadLogfiles);
    connect(ui.actionDelete_Logfiles, &QAction::triggered, this, &Tessora::onActionDeleteLogfiles);
    connect(ui.actionOperating_Manual, &QAction::triggered, this, &Tessora::onActionUserManual);
    connect(ui.menuOptions, &QMenu::aboutToShow, this, &Tessora::holdLogActionsWhileInstrumentBusy);
    connect(ui.actionSyncNox, &QAction::triggered, this, &Tessora::onSyncNox);
    connect(new QShortcut(QKeySequence(QStringLiteral("Ctrl+P")), this), &QShortcut::activated, this,
        &Tessora::openNoxExplorer);

    eventListener_ = new GlobalEventListener(this);
    connect(eventListener_, &GlobalEventListener::keyboardKeyPress, this, &Tessora::arrowKeysPressEvent);
    connect(eventListener_, &GlobalEventListener::applicationEvent, this, &Tessora::applicationEvent);
    qApp->installEventFilter(eventListener_);

    const QString data = Utils::GetDataFolder();
    QDir::setCurrent(data);
    Zudiruv_Set_s_pZudiruvPath(QFile::encodeName(data).constData());

    hide();
    Zudiruv_SetErrorHandler(&Utils::ZudiruvErrorCallback);
    Zudiruv_VLT_SetErrorHandler(&Utils::VltErrorCallback);
    Zudiruv_VLT_SetNoteHandler(&Utils::VltNoteCallback);
    // The pass digit of stored output-control and image-quality measurements is their report's verdict.
    installReportVerdictEvaluator();
    // "Edit job" on a job button opens the job's settings pages as tabs.
    registerChartJobEditing();
    registerVltJobEditing();
    registerPictalJobEditing();
    registerSpotJobEditing();
    JobButton::setJobEditor(editJobInDialog);
    connect(&statusTimer_, &QTimer::timeout, this, &Tessora::OnCheckStatusTimerEvent);
    ui.buttonHL->hide();
    ui.buttonHLG->hide();

    noxFoldersDateTime_ = Settings::value(Settings::NoxFoldersDateTime).toMap();
    objectRegistry().registerObject(QStringLiteral("NoxFoldersDateTime"), &noxFoldersDateTime_);
    noxFoldersDateTime_[LocalFolderName] = QDateTime::currentDateTime().toString(Qt::ISODate);

    chartCollections_ = startUpData.takeCollections();
    for (ChartCollection* collection : std::as_const(chartCollections_))
        registerChartCollection(collection->kind, collection);
    // The first page makes no request: a session takes the system's proxy and signs in to the colour-QC
    // service once its window is painted; a command-line run, whose job may post at once, here.
    if (commandLineRun_)
        startNetworkServices();
    else
        runAfterFirstPaint(this, [this] { startNetworkServices(); });
    registerWizardHost(this);
    handheldSync_ = std::make_unique<HandheldSync>(this, commandLineRun_);
    // The workflow and tool pages are built when first opened (pageFor): the first window shows one.
    handheldSync_->createSyncManager();
    installUnitToolPages(this);

    connect(ui.stackedWidget, &QStackedWidget::currentChanged, this, &Tessora::StackedWidgetCurrentChanged);
    ui.SyncInfoWidget->hide();
    watchSyncManager();
    createJobSelectionThread();
}

void Tessora::createJobSelectionThread()
{
    Zudiruv_ParseFile(&identificationTarget_, nullptr);
    Zudiruv_FreeTarget(&identificationTarget_); // the record keeps no patch rows
    connect(ui.buttonOneClick, &QAbstractButton::clicked, this, &Tessora::identifyTargetWithQrCode);
    jobSelectionThread_ = new JobSelectionThread(&identificationTarget_);
    connect(jobSelectionThread_, &JobSelectionThread::jobNameDetected, this, &Tessora::targetIdentificationSuccessful,
            Qt::QueuedConnection);
    connect(jobSelectionThread_, &JobSelectionThread::jobnameDetectionFailed, this, &Tessora::targetIdentificationFailed,
            Qt::QueuedConnection);
    connect(jobSelectionThread_, &JobSelectionThread::jobnameDetectionCanceled, this,
            &Tessora::targetIdentificationCanceled, Qt::QueuedConnection);
    connect(jobSelectionThread_, &QThread::started, this, &Tessora::identificationStarted, Qt::QueuedConnection);
}

void Tessora::takeCommandLine(const CommandLine& commandLine)
{
    commandLine_ = commandLine;
    if (!commandLine.commandLineMode())
        return;
    currentJobKind_ = 1;
    commandLineRun_ = true;
    easyMode_ = true;
    ui.pushButtonAdvanced->setChecked(false);
    ui.widgetActions->hide();
}

void Tessora::setInstrumentAddress(const QString& ipAddress, const QString& tcpPort)
{
    commandLine_.ipAddress = ipAddress;
    commandLine_.ipPort = tcpPort;
}

void Tessora::forgetCommandLineConnection()
{
    commandLine_.port.clear();
    commandLine_.ipAddress.clear();
    commandLine_.ipPort.clear();
}

Tessora::~Tessora()
{
    // A synchronisation still running stops before the pages it reports to go.
    handheldSync_->shutdown();
    removeUnitToolPages();
    qApp->removeEventFilter(eventListener_);
    delete eventListener_;
    eventListener_ = nullptr;
    qDeleteAll(wizards_);
    wizards_.clear();
    qDeleteAll(toolPages_);
    toolPages_.clear();
    handheldSync_.reset();
    for (ChartCollection* collection : chartCollections_) {
        registerChartCollection(collection->kind, nullptr);
        delete collection;
    }
    chartCollections_.clear();
    stopCloudClient();

    closing_ = true;
    statusTimer_.stop();
    // The identification works on this window's record: it ends before the record goes.
    jobSelectionThread_->cancel();
    jobSelectionThread_->wait();
    delete jobSelectionThread_;
    jobSelectionThread_ = nullptr;
    Zudiruv_Set_s_bCancel(0);
    // No command may cross a running connect thread on the link.
    cancelInstrumentConnection();
    Zudiruv_SendCommand("U\r");
    if (ModelWords::hasNox(deviceModelText(), ModelWords::Case::Exact))
        Zudiruv_SendCommand("SCREEN_HOME\r");
    delete currentInstrumentConnection;
    currentInstrumentConnection = nullptr;
    ColourTransforms::releaseColorTransforms();
    Zudiruv_Close();
    Settings::setValue(Settings::NoxFoldersDateTime, noxFoldersDateTime_);
}

void Tessora::moveDataFolderIfChanged()
{
    const QString oldPath = Settings::value(Settings::AppDataPath).toString();
    const QString newPath = Settings::value(Settings::AppDataPathChange).toString();
    if (newPath.isEmpty() || newPath == oldPath)
        return;
    const bool move = Settings::value(Settings::AppDataMoveContent).toBool();
    if (move) {
        // The old folder stays in use after a refusal or a failed copy; the change request is
        // dropped so that it is not retried at every start.
        if (foldersNest(oldPath, newPath)) {
            const QString error = tr("The data folder cannot be moved into itself or into one of its own folders:\n%1\n%2")
                                      .arg(oldPath, newPath);
            PromptService::warning(nullptr, tr("Tessora"), error);
            writeErrorLog(error);
            Settings::setValue(Settings::AppDataPathChange, QString());
            return;
        }
        CopyWindow window(QApplication::focusWidget(), oldPath, newPath, true, false);
        window.ui.labelCopyFiles->setText(tr("Moving files..."));
        window.runCopy();
        if (!window.dirCopied()) {
            Settings::setValue(Settings::AppDataPathChange, QString());
            return;
        }
    }
    Settings::setValue(Settings::AppDataPath, newPath);
    Settings::setValue(Settings::AppDataPathChange, QString());
    if (!move)
        restoreApplicationData();
}

bool Tessora::isDataFolderOutdated()
{
    int stored[4] = {0, 0, 0, 0};
    int program[4] = {0, 0, 0, 0};
    const QString version = Settings::value(Settings::AppDataVersion).toString();
    if (version.isEmpty())
        return true;
    Utils::SplitVersion(version, stored[0], stored[1], stored[2], stored[3]);
    Utils::SplitVersion(ProgramVersion, program[0], program[1], program[2], program[3]);
    for (int i = 0; i < 4; ++i)
        if (stored[i] != program[i])
            return stored[i] < program[i];
    return false;
}

void Tessora::restoreApplicationData()
{
    // The data that come with the program, copied into the data folder once per program version;
    // after a failed copy the next start tries again.
    const QString restore = QCoreApplication::applicationDirPath() + QStringLiteral("/Application Data Restore");
    if (!QDir(restore).exists())
        return;
    CopyWindow window(QApplication::focusWidget(), restore, Utils::GetDataFolder(), false, true);
    window.runCopy();
    if (window.dirCopied())
        Settings::setValue(Settings::AppDataVersion, ProgramVersion);
}

void Tessora::fitIntoScreen()
{
    // A geometry stored on a larger screen, or the form's own size, may not fit this one.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize fitted = size().boundedTo(available.size() - frame);
    if (fitted != size())
        resize(fitted);
    if (!available.contains(frameGeometry()))
        move(available.topLeft());
}

bool Tessora::event(QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate && activeLoadWindow && activeLoadWindow->mode() == LoadWindow::StartUp)
        beginLoadWindowClose(true);
    return QMainWindow::event(event);
}

void Tessora::resizeEvent(QResizeEvent* /*event*/)
{
    emit mainWindowResized();
}

void Tessora::closeEvent(QCloseEvent* event)
{
    if (!leaveCurrentPage(true)) {
        event->ignore();
        return;
    }
    saveWindowGeometry();
    event->accept();
}

void Tessora::saveWindowGeometry()
{
    QSettings settings(Utils::GetSettingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Geometry"));
    settings.setValue(QStringLiteral("MainWindowGeometry"), saveGeometry());
    settings.setValue(QStringLiteral("state"), saveState(0));
}

void Tessora::endSession(int signal)
{
    writeLog("The session ends (" + StoppedRun::causeOf(signal) + "): Tessora quits without questions.", MessageLogKind);
    saveWindowGeometry();
    // Ends every event loop, those of open boxes too; the pages and their workers go with the
    // window, where a running measurement is cancelled and waited for.
    StoppedRun::end(signal, commandLineRun_);
}

void Tessora::dataInitialized()
{
    watchSyncManager();
    if (commandLine_.targetIdentification) {
        ui.labelWizardName->setText(tr("Target identification"));
    } else if (currentJobKind_ != 1) {
        currentJobKind_ = 3;
        chartTypeJobSelected();
    } else if (!startCommandLineJob()) {
        return;
    }
    show();
    beginLoadWindowClose(false);
}

namespace {

// The workflow of each job kind a command-line run can measure.
struct CommandLineWorkflow {
    int kind;
    const QString* pageKey;
    void (Tessora::*open)();
};

// The measurement file given with an output-control job names its output: the path without its
// ".cxf" (only a last one: a folder may carry the word too).
QString outputNameOfMeasurementFile(const QString& measurementFile)
{
    const QLatin1String cxf(".cxf");
    return measurementFile.endsWith(cxf) ? measurementFile.chopped(cxf.size()) : measurementFile;
}

} // namespace

bool Tessora::startCommandLineJob()
{
    // Read once, from the descriptor the command line checked, never by its name again; a job only
    // named (a window given a command line of its own making) is checked here.
    const CheckedGivenFile checked = commandLine_.job.isOpen()
        ? CheckedGivenFile{GivenFile::Readable, commandLine_.job}
        : checkGivenFile(QFile::encodeName(commandLine_.jobFile));
    const std::optional<QByteArray> bytes = checked.file.readAll();
    if (!bytes) {
        failCommandLineJob(checked.kind != GivenFile::Missing && checked.kind != GivenFile::Folder);
        return false;
    }
    Job job(QFileInfo(commandLine_.jobFile).absolutePath());
    QString systemFailure;
    if (!job.loadFrom(commandLine_.jobFile, *bytes, false, &systemFailure)) {
        failCommandLineJob(true, systemFailure);
        return false;
    }
    commandLineJobKind_ = job.kind;
    const CommandLineWorkflow workflows[] = {
        {Utils::SpotKind, &Constants::SpotWizardKey, &Tessora::spotTypeJobSelected},
        {Utils::ChartKind, &Constants::ChartWizardKey, &Tessora::chartTypeJobSelected},
        {Utils::VltKind, &Constants::VltWizardKey, &Tessora::controlTypeJobSelected},
    };
    const auto workflow = std::find_if(std::begin(workflows), std::end(workflows),
        [&](const CommandLineWorkflow& w) { return w.kind == job.kind; });
    if (workflow == std::end(workflows)) {
        PromptService::warning(this, tr("Tessora"), tr("Invalid job type!"));
        endCommandLineRun();
        return false;
    }
    // A measurement the command line refused (its box came then) is no licence to measure afresh.
    if (job.kind == Utils::VltKind && commandLine_.refusedMeasurement) {
        endCommandLineRun(commandLine_.refusedMeasurement->outputLine());
        return false;
    }
    // A log name that leaves the data folder makes the job unusable: its run would log nowhere.
    const QString logName = job.target ? Utils::ReadRecordText(job.target->Log_File_Name) : QString();
    if (!activateMeasurementLog(logName)) {
        failCommandLineJob(true);
        return false;
    }
    CommandLineJob given{commandLine_.jobFile, *bytes, {}, {}, {}, {}};
    if (job.kind == Utils::VltKind && !commandLine_.measurementFile.isEmpty()) {
        given.givenMeasurement = outputNameOfMeasurementFile(commandLine_.measurementFile);
        given.listFolder = QFileInfo(commandLine_.measurementFile).absolutePath();
        given.measurementFile = commandLine_.measurementFile;
        given.measurement = commandLine_.measurement;
        if (!job.target || !Utils::WriteRecordText(job.target->Output_File_Name, given.givenMeasurement)) {
            const QString text = Utils::FileNameTooLong(commandLine_.measurementFile, "Output_File_Name",
                                                        sizeof job.target->Output_File_Name);
            PromptService::warning(this, tr("Tessora"), text);
            deactivateMeasurementLog();
            endCommandLineRun(ErrorLine::of(text));
            return false;
        }
    } else if (job.kind == Utils::VltKind && job.target && job.target->Output_File_Name[0]) {
        given.listFolder = QFileInfo(Utils::ReadRecordText(job.target->Output_File_Name)).absolutePath();
    }
    WorkflowPage* wizard = pageFor(*workflow->pageKey);
    if (!wizard || !wizard->takeCommandLineJob(given)) {
        deactivateMeasurementLog();
        failCommandLineJob(true);
        return false;
    }
    currentJobKind_ = commandLineJobKind_;
    (this->*workflow->open)();
    return true;
}

void Tessora::failCommandLineJob(bool found, const QString& systemFailure)
{
    if (!systemFailure.isEmpty()) {
        // The system's fault, not the job's: the line names the job and the reason.
        const QString text = tr("The job %1 could not be read: %2").arg(commandLine_.jobFile, systemFailure);
        PromptService::warning(this, tr("Tessora"), text);
        endCommandLineRun(ErrorLine::of(text));
        return;
    }
    const QString text = found
        ? tr("The job passed as parameter has an invalid format.")
        : tr("The job passed as parameter does not exists.\nIf the file path contains spaces enclose it between quotes.");
    PromptService::ask({PromptService::Kind::Warning, this, tr("Tessora"), text, QMessageBox::Close, QMessageBox::Close});
    // Callers of a command-line run read this line, without a line end; it is the same for every cause.
    endCommandLineRun("ERROR\tThe job passed as parameter has an invalid format.");
}

void Tessora::endCommandLineRun(const QByteArray& outputLine)
{
    if (activeLoadWindow)
        activeLoadWindow->hide();
    ProgramEnd::end(1, outputLine);
}

void Tessora::displayZudiruvWarningBox(const char* warningStr, char** optArgs)
{
    const QString text = WarningRelay::warningText(warningStr, optArgs);
    writeErrorLog(text);
    const InstrumentConnection* connection = currentInstrumentConnection;
    if (connection && connection->connected && (LinkLoss::isExchangeFailure(text) || LinkLoss::holding())) {
        // A link lost mid-operation reports every command it cut, and what failed for want of
        // them: the status check says once what happened when the operation has ended, or shows
        // them all when the link proves alive.
        LinkLoss::hold(text);
        if (!statusTimer_.isActive())
            statusTimer_.start(1500);
        return;
    }
    PromptService::warning(nullptr, tr("Kandrel"), text);
}

void Tessora::showLoadingScreen()
{
    if (activeLoadWindow)
        return;
    activeLoadWindow = new LoadWindow(this, LoadWindow::Information);
    activeLoadWindow->setModal(true);
    activeLoadWindow->show();
}

void Tessora::onPlaxigen()
{
    QString error;
    if (!startChartGenerator(QCoreApplication::applicationDirPath(), &error)) {
        writeErrorLog(error);
        PromptService::warning(this, tr("Tessora"), error);
    }
}

void Tessora::onActionUserManual()
{
    const QString manual = QCoreApplication::applicationDirPath() + QStringLiteral("/Tessora_e_v13 Screen.pdf");
    // Without the file (or a viewer for it) the menu entry would do nothing at all.
    if (!QFileInfo::exists(manual) || !QDesktopServices::openUrl(QUrl::fromLocalFile(manual)))
        PromptService::warning(this, tr("Tessora"),
                               tr("The operating manual could not be opened:\n%1").arg(QDir::toNativeSeparators(manual)));
}
