// The cloud panel of the file-settings page: the colour-QC service's devices, tracks and
// instrument targets, chosen as the job used them before, and the upload of a measurement.
#include "chart/files/GStepFileSettings.h"

#include "ui_GStepFileSettings.h"

#include "foundation/CloudPassword.h"
#include "foundation/PromptService.h"
#include "foundation/Settings.h"
#include "jobs/CloudSettings.h"
#include "jobs/Job.h"
#include "wizard/GBaseWizard.h"

#include <QApplication>
#include <QMutexLocker>
#include <QUrl>

void GStepFileSettings::createOwnCloudClient()
{
    // The client gets no parent, because an object with a parent cannot be moved to another
    // thread.
    auto* client = new SoapManager;
    client->setDefaultUrl();
    // With the cloud connection switched off the client still exists, so that the connections can
    // be made, but it has the default address and no account set here.
    if (Settings::value(Settings::UseCloudConnection).toBool()) {
        client->account = Settings::value(Settings::SoapAccount).toString();
        client->password = CloudPassword::read();
        // A stored endpoint replaces the default one; none stored keeps it.
        if (const QString stored = Settings::value(Settings::SoapUrl).toString(); !stored.isEmpty())
            client->url = stored;
    }
    // Account and address are set before the move, while no other thread can be using the client.
    client->moveToThread(&cloudClientThread);
    // The client is deleted through its own thread once that ends, which the page's destructor
    // brings about.
    connect(&cloudClientThread, &QThread::finished, client, &QObject::deleteLater);
    cloudClientThread.start(QThread::InheritPriority);
    cloudClient = client;
    ownCloudClient = true;
}

void GStepFileSettings::connectCloudPanel()
{
    // Queued connections make the emit return at once, so that receiveList can go on to wait with
    // its own time limit while the client works.
    connect(this, &GStepFileSettings::requestTrackList, cloudClient, &SoapManager::getTrackList, Qt::QueuedConnection);
    connect(this, &GStepFileSettings::requestInstrumentList, cloudClient, &SoapManager::getInstrumentTargetList,
        Qt::QueuedConnection);
    // A list that timed out is aborted on the main window's client too: left running, its late answer
    // would refill the lists while the next request is awaited.
    connect(this, &GStepFileSettings::abortSoapRequest, cloudClient, &SoapManager::abortCurrentRequest, Qt::QueuedConnection);
    // The handlers are connected before the entries are added: when the first entry becomes
    // current, the matching device and track fields are shown already.
    connect(ui->comboBoxInspector, &QComboBox::currentIndexChanged, this, &GStepFileSettings::OnInspectorComboBoxChanged);
    connect(ui->comboBoxDevice, &QComboBox::currentIndexChanged, this, &GStepFileSettings::OnDeviceComboBoxChanged);
    connect(ui->groupBoxEnableCloudConnection, &QGroupBox::toggled, this, &GStepFileSettings::groupBoxEnableCloudConnection_toggled);
    ui->comboBoxInspector->addItems({tr("Print"), tr("Instrument")});
    ui->labelNoInstrumentDefinedInCloud->hide();
}

// Runs one list request and blocks until it is answered or listWaitMs has passed, 3000 ms unless
// changed. The caller has set the wait cursor. Both failure paths restore it before their warning,
// so after false the caller must not restore it again.
bool GStepFileSettings::receiveList(void (GStepFileSettings::*request)(), const QString& timeoutText, const QString& errorText)
{
    // This has to come before the emit, since a client on another thread may answer at any moment
    // after it.
    cloudClient->prepareRequest();
    emit(this->*request)();
    if (!cloudClient->waitForAnswer(listWaitMs)) {
        emit abortSoapRequest();
        QApplication::restoreOverrideCursor();
        PromptService::warning(this, tr("Tessora"), timeoutText);
        return false;
    }
    QString error;
    {
        // The text is copied under the client's mutex and the lock released before the warning
        // opens, so that an open dialog does not hold up the client.
        QMutexLocker locker(&cloudClient->mutex);
        error = cloudClient->errorText;
    }
    if (!error.isEmpty()) {
        QApplication::restoreOverrideCursor();
        PromptService::warning(this, tr("Tessora"), errorText.arg(error));
        return false;
    }
    return true;
}

// Fetches the tracks first and the instrument targets only if that succeeded. With the default
// limit the two waits can take up to about six seconds together.
void GStepFileSettings::groupBoxEnableCloudConnection_toggled(bool on)
{
    // Switching the box off leaves the lists as they are.
    if (!on || !Settings::value(Settings::UseCloudConnection).toBool())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!receiveList(&GStepFileSettings::requestTrackList, tr("Timeout on retrieving track list. Files can not be uploaded."),
            tr("Unable to download tracklist: %1")))
        return;
    QStringList devices;
    SoapManager::TrackMap tracks;
    {
        // The lists are copied under the lock, and the form is filled from the copies after it is
        // released.
        QMutexLocker locker(&cloudClient->mutex);
        devices = cloudClient->devicesList;
        tracks = cloudClient->tracksMap;
    }
    updateTrackListComboBox(devices, tracks);
    if (!receiveList(&GStepFileSettings::requestInstrumentList,
            tr("Timeout on retrieving instrument list. Files can not be uploaded."), tr("Unable to download instrument list: %1")))
        return;
    QList<SoapManager::NamePair> targets;
    {
        QMutexLocker locker(&cloudClient->mutex);
        targets = cloudClient->instrumentTargets;
    }
    updateInstrumentTargetListComboBox(targets);
    // Reached only when both requests succeeded; on a failure receiveList has already restored the
    // cursor.
    QApplication::restoreOverrideCursor();
}

void GStepFileSettings::updateTrackListComboBox(QStringList devicesList, SoapManager::TrackMap tracksMap)
{
    ui->comboBoxTrackNames->clear();
    ui->comboBoxDevice->clear();
    // The map must be in place before the devices are added: adding them makes the first one
    // current, and OnDeviceComboBoxChanged then looks up its tracks here.
    trackMap = tracksMap;
    if (devicesList.isEmpty())
        return;
    ui->comboBoxDevice->addItems(devicesList);
    Job* job = wizard->job;
    jobHasCloudSettings = job && job->hasCloudSettings();
    if (!jobHasCloudSettings)
        return;
    jobCloudSettings = &job->cloudSettings();
    if (!jobCloudSettings->printInspection)
        return;
    // The first device is current already, so selecting it emits no change and the track has to be
    // picked here. For a device further down, the change signal runs OnDeviceComboBoxChanged,
    // which fills that device's tracks and picks the track itself.
    if (selectComboText(ui->comboBoxDevice, jobCloudSettings->device) && ui->comboBoxDevice->currentIndex() == 0)
        selectComboText(ui->comboBoxTrackNames, jobCloudSettings->trackName);
}

void GStepFileSettings::updateInstrumentTargetListComboBox(QList<SoapManager::NamePair> instrumentTargetNameAndWorkflowNameList)
{
    ui->comboBoxTarget->clear();
    instrumentTargets = instrumentTargetNameAndWorkflowNameList;
    if (instrumentTargets.isEmpty())
        return;
    // The box shows the first name of each pair; uploadToCloud later looks up the second one,
    // which the service is sent.
    for (const auto& pair : instrumentTargets)
        ui->comboBoxTarget->addItem(pair.first);
    Job* job = wizard->job;
    jobHasCloudSettings = job && job->hasCloudSettings();
    if (!jobHasCloudSettings)
        return;
    jobCloudSettings = &job->cloudSettings();
    // A job last used for a print inspection has its device and track restored by
    // updateTrackListComboBox instead.
    if (jobCloudSettings->printInspection)
        return;
    ui->comboBoxInspector->setCurrentText(QStringLiteral("Instrument"));
    selectComboText(ui->comboBoxTarget, jobCloudSettings->target);
}

void GStepFileSettings::OnInspectorComboBoxChanged(int index)
{
    const bool instrument = ui->comboBoxInspector->itemText(index) == QLatin1String("Instrument");
    ui->widgetCloudTarget->setVisible(instrument);
    ui->widgetCloudTrackName->setVisible(!instrument);
    ui->widgetCloudDevice->setVisible(!instrument);
    if (!instrument)
        ui->labelNoInstrumentDefinedInCloud->hide();
    else if (ui->comboBoxTarget->count() == 0)
        ui->labelNoInstrumentDefinedInCloud->show();
}

void GStepFileSettings::OnDeviceComboBoxChanged(int)
{
    ui->comboBoxTrackNames->clear();
    const QString device = ui->comboBoxDevice->currentText();
    // An empty or unknown device, as while the device box is being cleared, leaves the track list
    // empty.
    if (!trackMap.contains(device))
        return;
    for (const auto& pair : trackMap.value(device))
        ui->comboBoxTrackNames->addItem(pair.first);
    // The job's record is looked up anew: the save road replaces it, which leaves a kept pointer dangling.
    Job* job = wizard->job;
    jobCloudSettings = job && job->hasCloudSettings() ? &job->cloudSettings() : nullptr;
    // The stored device name is stripped of line breaks and tabs as in selectComboText, so a
    // stored "Press\n1" still matches the entry "Press1". Only the job's own device brings back
    // its track.
    if (jobHasCloudSettings && jobCloudSettings && jobCloudSettings->printInspection
        && QString(jobCloudSettings->device).remove(QRegularExpression(QStringLiteral("[\\r\\n\\t]+"))) == device)
        selectComboText(ui->comboBoxTrackNames, jobCloudSettings->trackName);
}

// Looks up the chosen name in the lists fetched last, queues the upload and records the choice. If
// nothing matches on the new-job road, no settings are recorded, and saveNewJob then clears
// Cloud_Connection for a job that has none.
void GStepFileSettings::uploadToCloud(const QString& filePath, const QString& name, bool upload)
{
    Job* job = wizard->job;
    if (!job)
        return;
    // After a measurement the choice also goes to the selected job, so that it is proposed next
    // time; a new job is saved at once instead.
    const auto record = [&](const CloudSettings& settings) {
        job->setCloudSettings(settings);
        if (upload)
            recordCloudSettingsInOriginal(settings);
        else
            job->save();
    };
    if (upload)
        job->cloudSettings(); // the measurement road records the choice even without a match
    const QString track = ui->comboBoxTrackNames->currentText();
    if (ui->comboBoxInspector->currentText() == QLatin1String("Print") && !track.isEmpty()) {
        const QString device = ui->comboBoxDevice->currentText();
        for (const auto& pair : trackMap.value(device)) {
            if (pair.first != track)
                continue;
            // The call is queued and copies its arguments, so it returns before the upload has
            // run. What is recorded below is the choice made, not a successful upload.
            if (upload)
                QMetaObject::invokeMethod(cloudClient, "uploadMeasurementPrint", Qt::QueuedConnection, Q_ARG(QString, pair.second),
                    Q_ARG(QString, filePath), Q_ARG(QString, name));
            // Starting from the job's existing settings keeps the fields of the other kind, here
            // the instrument target.
            CloudSettings settings = job->hasCloudSettings() ? job->cloudSettings() : CloudSettings{};
            settings.printInspection = true;
            settings.inspector = QStringLiteral("Print");
            settings.device = device;
            settings.trackName = pair.first;
            record(settings);
        }
        // Once a track is chosen the instrument part is not tried, even if the track was not found
        // for the device.
        return;
    }
    const QString target = ui->comboBoxTarget->currentText();
    if (target.isEmpty())
        return;
    for (const auto& pair : instrumentTargets) {
        if (pair.first != target)
            continue;
        if (upload)
            QMetaObject::invokeMethod(cloudClient, "uploadMeasurementInstrument", Qt::QueuedConnection, Q_ARG(QString, pair.second),
                Q_ARG(QString, filePath), Q_ARG(QString, name));
        // As above, the device and track of an earlier print inspection stay in the settings.
        CloudSettings settings = job->hasCloudSettings() ? job->cloudSettings() : CloudSettings{};
        settings.printInspection = false;
        settings.inspector = QStringLiteral("Instrument");
        settings.target = pair.first;
        record(settings);
    }
}

void GStepFileSettings::recordCloudSettingsInOriginal(const CloudSettings& settings)
{
    // A new job has no selected job behind it, and then there is nothing to update.
    if (wizard->selectedJob)
        wizard->selectedJob->setCloudSettings(settings);
}
