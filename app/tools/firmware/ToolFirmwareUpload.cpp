/*
 * Checks for, fetches and installs instrument firmware, either automatically from the maker's
 * server or from a file the user picks. The automatic flow downloads an index, then a package and
 * for some families a bootrom; httpFinished() passes each complete transfer to its next step. Both
 * tabs meet in beginUpload(), which asks and refuses before a worker thread is started, and the
 * automatic tab first needs the firmware service's agreement. The version labels also hold state,
 * since later comparisons read their text. Each side unpacks into its own folder, which its
 * cleanup removes.
 */
#include "tools/ToolFirmwareUpload.h"

#include "foundation/LoadWindow.h"
#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "tools/FirmwareResults.h"
#include "ui_FirmwareUpdateDialog.h"
#include "ui_ToolFirmwareUpload.h"
#include "web/HttpTransportModule.h"
#include "web/WebAccess.h"
#include "web/WebServiceContext.h"
#include "wizard/WizardSteps.h"

#include "http/HttpClient.h"
#include "http/HttpReply.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSaveFile>

#include <utility>

#include <kandrel/link.h>
#include <kandrel/service.h>
#include <kandrel/settings.h>

namespace {

// The tool that current() returns, null when there is none. It is atomic, so it can be read from
// another thread.
std::atomic<ToolFirmwareUpload*> currentFirmwareTool{nullptr};

constexpr int ProgressIndexRequested = 0;
constexpr int ProgressIndexRead = 1;
constexpr int ProgressPackageFetched = 2;
constexpr int ProgressDone = 3;

QString indexFileName()
{
    return QStringLiteral("firmware_update.xml");
}

void firmwareLog(const QString& text)
{
    writeLog(text, FirmwareUpdateLogKind);
}

// An empty title becomes the program's usual one, and Ok is the default button whatever buttons
// are offered.
QMessageBox::StandardButton ask(PromptService::Kind kind, const QString& text, QMessageBox::StandardButtons buttons,
                                const QString& title = QString())
{
    PromptService::Message message{kind, nullptr, title.isEmpty() ? ToolFirmwareUpload::tr("Tessora") : title, text,
                                   buttons, QMessageBox::Ok};
    return PromptService::ask(message);
}

// What the tool says of a network package it will not install; `withoutVersionFile` is the tab's
// word for a package without its "Version.txt".
QString packageRefusal(NetworkPackageFault fault, const QString& withoutVersionFile)
{
    // None leaves the switch and gives an empty text.
    switch (fault) {
    case NetworkPackageFault::None:
        break;
    case NetworkPackageFault::NoVersionFile:
        return withoutVersionFile;
    case NetworkPackageFault::OtherProductLine:
        return ToolFirmwareUpload::tr("Error: Update package not compatible with connected instrument.");
    case NetworkPackageFault::NamesNoUnit:
        return ToolFirmwareUpload::tr("Error: The update package names no unit to update.");
    case NetworkPackageFault::NoFirmware:
        return ToolFirmwareUpload::tr("Error: The update package holds no firmware for the units it names.");
    }
    return {};
}

} // namespace

ToolFirmwareUpload* ToolFirmwareUpload::current()
{
    return currentFirmwareTool.load();
}

ToolFirmwareUpload::ToolFirmwareUpload(FirmwareToolLinks toolLinks, bool automaticAvailable, QWidget* parent)
    : ToolPage(parent)
    , links(std::move(toolLinks))
    , ui(std::make_unique<Ui::ToolStepFirmware>())
    , automaticAvailable(automaticAvailable)
    , network(std::make_unique<HttpClient>(&HttpTransportModule::factory))
{
    // Registered first, so current() already finds this tool while the rest of the constructor
    // runs.
    currentFirmwareTool = this;
    // This tool has no folder of its own yet; unzipPackage() makes one when a side first needs it.
    clearAbandonedUnzipFolders();
    ui->setupUi(this);
    ui->buttonShowInfo->hide();
    ui->progressBar->hide();
    ui->pushButtonCheck->setEnabled(automaticAvailable);
    ui->pushButtonStart->setEnabled(false);
    if (!automaticAvailable)
        ui->labelFirmwareLatestValue->setText(tr("Unavailable"));

    connect(ui->pushButtonCheck, &QAbstractButton::clicked, this, &ToolFirmwareUpload::startChecking);
    connect(ui->pushButtonStart, &QAbstractButton::clicked, this, &ToolFirmwareUpload::startUpload);
    // Queued, so a progress signal raised on another thread reaches the progress bar through this
    // object's event loop.
    connect(this, &ToolFirmwareUpload::progressChanged, this, &ToolFirmwareUpload::progressSet, Qt::QueuedConnection);
    connect(ui->pushButtonBrowse, &QAbstractButton::clicked, this, &ToolFirmwareUpload::browseFilePressed);
    connect(ui->buttonShowInfo, &QAbstractButton::clicked, this, &ToolFirmwareUpload::showInfoPressed);

    const FirmwareInstrument connected = instrument();
    // These label texts are what later comparisons take as the current version; they are filled
    // here and not read again from the instrument before an upload.
    const QString current = currentFirmwareText(connected.modelText);
    ui->label_FirmwareValue->setText(current);
    ui->label_FirmwareValueManual->setText(current);
    ui->label_DeviceValue->setText(connected.modelName);
    ui->label_DeviceValueManual->setText(connected.modelName);

    if (!automaticAvailable)
        return;
    // A QMX vq below 6.15, such as 6.10, gets no automatic check. The return comes before the
    // progress dialog is made, so progressDialog can be null for the tool's whole life, and its
    // users test for that. The manual tab is left as it is.
    if (family() == FirmwareFamily::QmxVq && connected.model.firmware < 6.15) {
        ui->pushButtonCheck->setEnabled(false);
        ui->pushButtonStart->setEnabled(false);
        ui->buttonShowInfo->hide();
        ui->labelFirmwareLatestValue->setText(
            tr("Firmware update from current firmware version is not supported. Please contact Quenvari support."));
        return;
    }
    progressDialog = std::make_unique<QProgressDialog>();
    // Shows the dialog at once instead of after Qt's default delay.
    progressDialog->setMinimumDuration(0);
    connect(progressDialog.get(), &QProgressDialog::canceled, this, &ToolFirmwareUpload::cancelDownload);
    // After the tools page has shown the tool: the check's boxes and dialogs come in front of it.
    QMetaObject::invokeMethod(this, &ToolFirmwareUpload::startChecking, Qt::QueuedConnection);
}

ToolFirmwareUpload::~ToolFirmwareUpload()
{
    if (reply) {
        // Disconnected before the abort, so that a finished signal the abort may raise does not
        // call httpFinished() on a tool being destroyed.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    // The worker's end is no longer awaited: while events are served below, its report finds no
    // worker and shows nothing.
    GThread::endAbandoned(std::exchange(uploadWorker, nullptr), this);
    // The folders go after endAbandoned(), because the path given to the worker can lie in one of
    // them.
    cleanupFirmwareFiles(Side::Automatic);
    cleanupFirmwareFiles(Side::Manual);
    uploadInProgress = false;
    ToolFirmwareUpload* self = this;
    // Clears the pointer only if it still names this tool, so a newer tool that has registered
    // itself stays. A failed exchange overwrites its first argument, hence the local copy.
    currentFirmwareTool.compare_exchange_strong(self, nullptr);
}

FirmwareInstrument ToolFirmwareUpload::instrument() const
{
    // Without a link the default record reads as not connected, and startUpload() then asks for a
    // reconnection.
    return links.instrument ? links.instrument() : FirmwareInstrument{};
}

FirmwareFamily ToolFirmwareUpload::family() const
{
    // Worked out anew on each call, so it follows the instrument connected at that moment.
    return firmwareFamily(instrument().model);
}

QString ToolFirmwareUpload::productLine() const
{
    // networkPackageFault() is given this name along with the package; other families have none
    // and get an empty string.
    switch (family()) {
    case FirmwareFamily::QmxVq:
        return QStringLiteral("Zudiruv QMX vq");
    case FirmwareFamily::PivraVq:
        return QStringLiteral("Zudiruv Pivra vq");
    default:
        return {};
    }
}

bool ToolFirmwareUpload::automaticTab() const
{
    return ui->tabFirmwareWidget->currentIndex() == 0;
}

QString ToolFirmwareUpload::indexPath() const
{
    return Utils::GetDataFolder() + QLatin1Char('/') + indexFileName();
}

QString ToolFirmwareUpload::packagePath() const
{
    // After analyseNoxPackage() the name is the path of the unpacked binary and is returned as it
    // stands. A plain name still lies in its package folder.
    if (index.packageFileName.contains(QLatin1Char('/')) || index.packageFileName.contains(QLatin1Char('\\')))
        return index.packageFileName;
    return firmwarePackageFolder(index.packageFileName) + QLatin1Char('/') + index.packageFileName;
}

void ToolFirmwareUpload::setProgress(int value)
{
    if (progressDialog)
        progressDialog->setValue(value);
}

void ToolFirmwareUpload::hideProgress()
{
    if (progressDialog)
        progressDialog->hide();
}

// ---- the automatic check ----

void ToolFirmwareUpload::startChecking()
{
    // An earlier check may have left the path of an unpacked binary here, and the cleanup below
    // takes that folder away.
    index.packageFileName.clear();
    ui->pushButtonCheck->setEnabled(false);
    ui->pushButtonStart->setEnabled(false);
    ui->buttonShowInfo->hide();
    ui->labelFirmwareLatestValue->setText(tr("checking for latest firmware..."));
    // The cleanup is also handed the index file's path, so it has to come before the download that
    // writes the index anew.
    cleanupFirmwareFiles(Side::Automatic);
    if (!WebAccess::internetAllowed()) {
        // Nothing may be sent: say so rather than wait for an answer that never comes.
        ui->labelFirmwareLatestValue->setText(WebAccess::internetOffText());
        ui->pushButtonCheck->setEnabled(true);
        return;
    }
    if (progressDialog) {
        progressDialog->setWindowTitle(tr("HTTP"));
        progressDialog->setLabelText(tr("Checking firmware version."));
        progressDialog->setMaximum(ProgressDone);
        progressDialog->setValue(ProgressIndexRequested);
        progressDialog->show();
    }
    startDownload(indexFileName(), Download::Index);
}

// Prepares the single transfer the tool can run at a time: kind, target file, address and abort
// flag are members that the next call overwrites. When the address or the file cannot be had, it
// reports the reason and ends the flow without sending anything.
void ToolFirmwareUpload::startDownload(const QString& fileName, Download kind)
{
    downloading = kind;
    // A name with path parts gives an empty address. The test below looks at the address first, so
    // the file is then not opened either.
    const QUrl url = isPlainFileName(fileName) ? WebAccess::makerServerUrl(QStringLiteral("/ini/firmware/") + fileName)
                                               : QUrl();
    const QString folder = kind == Download::Index ? Utils::GetDataFolder() : firmwarePackageFolder(index.packageFileName);
    QDir().mkpath(folder);
    // QSaveFile collects the data in a temporary file until commit(), so a file from an earlier
    // download survives a transfer that fails.
    downloadFile = std::make_unique<QSaveFile>(folder + QLatin1Char('/') + fileName);
    if (url.isEmpty() || !downloadFile->open(QIODevice::WriteOnly)) {
        // Say why: the user can mend a missing address or an unwritable folder, not a bare failure.
        QString why;
        if (url.isEmpty())
            why = isPlainFileName(fileName) ? WebAccess::makerServerMissingText()
                                            : tr("The firmware index names an unusable file, %1.").arg(fileName);
        else
            why = tr("%1 cannot be written: %2").arg(downloadFile->fileName(), downloadFile->errorString());
        writeErrorLog(QStringLiteral("Error: ToolFirmwareUpload::startDownload: ") + fileName + QStringLiteral(": ") + why);
        ask(PromptService::Kind::Information, tr("Unable to retrieve latest firmware version.") + QLatin1Char('\n') + why,
            QMessageBox::Ok, tr("HTTP"));
        downloadFile.reset();
        hideProgress();
        // Drops a pending Start, so that a later check does not run on into an upload.
        uploadRequested = false;
        ui->pushButtonCheck->setEnabled(automaticAvailable);
        ui->pushButtonStart->setEnabled(false);
        ui->labelFirmwareLatestValue->setText(tr("Unable to retrieve latest firmware version.") + QLatin1Char(' ') + why);
        return;
    }
    downloadUrl = url;
    // Left set by a cancelled transfer, the flag would make httpFinished() throw this one away.
    downloadAborted = false;
    sendDownloadRequest();
}

void ToolFirmwareUpload::sendDownloadRequest()
{
    if (!WebAccess::internetAllowed())
        return;
    reply = network->get(WebAccess::request(downloadUrl));
    connect(reply, &HttpReply::finished, this, &ToolFirmwareUpload::httpFinished);
    connect(reply, &HttpReply::readyRead, this, &ToolFirmwareUpload::httpReadyRead);
}

void ToolFirmwareUpload::httpReadyRead()
{
    // Data goes to the file piece by piece as it arrives, so a large package does not have to be
    // held in memory.
    if (downloadFile && reply)
        downloadFile->write(reply->readAll());
}

void ToolFirmwareUpload::cancelDownload()
{
    // Set before the abort, because the finished signal may arrive while abort() is still running
    // and httpFinished() decides by this flag. The tidying up is done there, not here.
    downloadAborted = true;
    if (reply)
        reply->abort();
}

// Ends each transfer in one of four ways: cancelled, redirected, failed or complete. Only a
// complete one reaches the switch at the end, where the kind of download selects the next step.
void ToolFirmwareUpload::httpFinished()
{
    // Kept in a local because the member is cleared before the next step, which may start a new
    // download and set it again.
    HttpReply* finished = reply;
    if (!finished)
        return;
    if (downloadAborted) {
        if (downloadFile)
            downloadFile->cancelWriting();
        downloadFile.reset();
        finished->deleteLater();
        reply = nullptr;
        hideProgress();
        uploadRequested = false;
        ui->pushButtonCheck->setEnabled(true);
        ui->pushButtonStart->setEnabled(false);
        ui->labelFirmwareLatestValue->setText(tr("firmware check aborted..."));
        cleanupFirmwareFiles(Side::Automatic);
        return;
    }
    // Fetches what arrived since the last readyRead; without it the committed file could lack its
    // end.
    httpReadyRead();
    const QString fileName = downloadFile ? QFileInfo(downloadFile->fileName()).fileName() : QString();
    QString failure;
    // A transport error is looked at first, so a failed reply is never followed as a redirection.
    if (finished->error() != HttpReply::NoError) {
        failure = finished->errorString();
    } else if (const QUrl target = finished->redirectTarget(); !target.isEmpty()) {
        // A relative target such as "/b/x.zip" is completed with the scheme and host of the
        // address just asked.
        const QUrl next = downloadUrl.resolved(target);
        PromptService::Message question{PromptService::Kind::Question, nullptr, tr("HTTP"),
                                        tr("Redirect to %1 ?").arg(next.toString()), QMessageBox::Yes | QMessageBox::No,
                                        QMessageBox::No};
        // Only the maker's own server, over the checked connection, may hand out firmware.
        if (WebAccess::sameOrigin(next, downloadUrl) && PromptService::ask(question) == QMessageBox::Yes) {
            downloadUrl = next;
            finished->deleteLater();
            reply = nullptr;
            // What the redirecting reply carried is discarded and the same path is opened afresh,
            // so its body cannot end up in front of the real file. On success the method returns
            // with the new request running.
            downloadFile->cancelWriting();
            const QString path = downloadFile->fileName();
            downloadFile = std::make_unique<QSaveFile>(path);
            if (downloadFile->open(QIODevice::WriteOnly)) {
                sendDownloadRequest();
                return;
            }
            failure = tr("cannot write %1").arg(path);
        } else {
            // Reached when the target is another origin, in which case the user is not asked at
            // all, or when the user said no.
            failure = tr("redirection to %1 not followed").arg(next.toString());
        }
    }
    // Only a complete transfer replaces the file.
    if (failure.isEmpty() && !(downloadFile && downloadFile->commit()))
        failure = tr("cannot write %1").arg(fileName);
    if (!failure.isEmpty() && downloadFile)
        downloadFile->cancelWriting();
    // File and reply are let go before the message box, so that whatever happens while it is open
    // does not meet the finished transfer.
    downloadFile.reset();
    finished->deleteLater();
    reply = nullptr;
    if (!failure.isEmpty()) {
        ask(PromptService::Kind::Information, tr("Download failed: %1.").arg(failure), QMessageBox::Ok, tr("HTTP"));
        downloadFailed(downloading == Download::Index ? tr("firmware check error...")
                                                      : tr("Error: Failed to load firmware file."));
        return;
    }
    switch (downloading) {
    case Download::Index:
        afterIndex();
        break;
    case Download::Package:
        afterPackage();
        break;
    case Download::Bootrom:
        readBinaryPackageVersion();
        break;
    }
}

// Also called when the index names an unusable file and when a checksum does not match. Check is
// enabled again so that the user can retry.
void ToolFirmwareUpload::downloadFailed(const QString& text)
{
    // A failed transfer ends the flow: nothing is examined, announced or uploaded.
    uploadRequested = false;
    hideProgress();
    ui->pushButtonCheck->setEnabled(true);
    ui->pushButtonStart->setEnabled(false);
    ui->labelFirmwareLatestValue->setText(text);
}

// Goes one of two ways. If the index states the latest version, the flow stops here and the
// package is fetched when Start is pressed; if not, the package is downloaded at once, so that the
// version can be read from it.
void ToolFirmwareUpload::afterIndex()
{
    if (!parseFirmwareIndex(indexPath(), family(), index)) {
        ui->pushButtonCheck->setEnabled(true);
        ui->pushButtonStart->setEnabled(false);
        ui->labelFirmwareLatestValue->setText(tr("firmware check error..."));
        return;
    }
    ui->buttonShowInfo->setVisible(!index.infoText.isEmpty());
    setProgress(ProgressIndexRead);
    if (!index.latestVersionText.isEmpty()) {
        latestKnown = true;
        automaticUpdateReady = true;
    }
    if (latestKnown) {
        ui->labelFirmwareLatestValue->setText(index.latestVersionText);
        setProgress(ProgressDone);
        ui->pushButtonCheck->setEnabled(true);
        // With 6.20 installed, 6.20 and 7.01 enable the button and 6.15 does not.
        ui->pushButtonStart->setEnabled(isLatestNotOlder(index.latestVersionText, ui->label_FirmwareValue->text()));
        return;
    }
    // The name becomes part of both the address and the local path, so one with folders in it ends
    // the check.
    if (!isPlainFileName(index.packageFileName)) {
        downloadFailed(tr("firmware check error..."));
        return;
    }
    startDownload(index.packageFileName, Download::Package);
}

bool ToolFirmwareUpload::packageMatchesIndex(const QString& path)
{
    // A missing checksum does not stop the flow: the package is accepted and the log records that
    // there was nothing to compare.
    if (index.packageSha256.isEmpty()) {
        firmwareLog(QStringLiteral("No checksum published for ") + QFileInfo(path).fileName()
                    + QStringLiteral(": the verified HTTPS transfer is the check."));
        return true;
    }
    const QString actual = fileSha256(path);
    if (actual == index.packageSha256) {
        firmwareLog(QStringLiteral("Package ") + QFileInfo(path).fileName() + QStringLiteral(" matches its SHA-256."));
        return true;
    }
    firmwareLog(QStringLiteral("Package ") + QFileInfo(path).fileName() + QStringLiteral(" does not match its SHA-256: ")
                + actual + QStringLiteral(" instead of ") + index.packageSha256);
    // The refused file is deleted, so no later step can pick it up from the package folder.
    QFile::remove(path);
    return false;
}

// Continues by family once the checksum test has passed. Nox and network packages are unpacked and
// examined, a spectral unit package is taken as downloaded, and for the others the version is read
// from the binary, after the bootrom has been fetched if the index names one.
void ToolFirmwareUpload::afterPackage()
{
    // With the version known from the index, the progress has already reached its end and must not
    // step back.
    if (!latestKnown)
        setProgress(ProgressPackageFetched);
    if (!packageMatchesIndex(packagePath())) {
        downloadFailed(tr("Error: The firmware package does not match the checksum of the firmware index."));
        return;
    }
    switch (family()) {
    case FirmwareFamily::NoxV2:
    case FirmwareFamily::Nox:
        // The analysis reads the unpacked folder and finds nothing if the order is changed.
        unzipPackage(Side::Automatic, packagePath());
        analyseNoxPackage();
        if (!versionMismatch) {
            sendFirmwareServiceRequest(0, QString());
            uploadRequested = false;
            beginUpload();
        }
        break;
    case FirmwareFamily::QmxVq:
    case FirmwareFamily::PivraVq:
        unzipPackage(Side::Automatic, packagePath());
        analyseNetworkPackage();
        if (!versionMismatch) {
            // Start has been pressed when the flag is set, and the upload goes on. Otherwise this
            // was a plain check and a request is sent to the service instead.
            if (uploadRequested)
                continueToUploadWhenRequested();
            else
                sendFirmwareServiceRequest(0, QString());
        }
        break;
    case FirmwareFamily::VqSpectralUnit:
        setProgress(ProgressDone);
        hideProgress();
        automaticUpdateReady = true;
        ui->pushButtonCheck->setEnabled(true);
        sendFirmwareServiceRequest(0, QString());
        continueToUploadWhenRequested();
        break;
    default:
        // The bootrom is stored in the package's folder, and its arrival leads to the same
        // readBinaryPackageVersion() call as the other branch.
        if (isPlainFileName(index.bootromFileName))
            startDownload(index.bootromFileName, Download::Bootrom);
        else
            readBinaryPackageVersion();
        break;
    }
}

void ToolFirmwareUpload::continueToUploadWhenRequested()
{
    if (!uploadRequested)
        return;
    // Cleared before the upload begins, so one press of Start leads to one beginUpload().
    uploadRequested = false;
    beginUpload();
}

// The index's version outranks the package's. With "7.01" in the index, a package reading "6.20"
// sets the mismatch and the label keeps 7.01; with no version in the index, the label takes 6.20.
void ToolFirmwareUpload::showLatestOrMismatch(const QString& version)
{
    if (version == index.latestVersionText)
        ui->labelFirmwareLatestValue->setText(version);
    else if (latestKnown)
        versionMismatch = true;
    else
        ui->labelFirmwareLatestValue->setText(version);
}

// Asks the instrument library for the model text inside a firmware file. An empty path returns
// false and leaves modelText alone; after a failed call modelText still receives whatever the
// library wrote.
bool ToolFirmwareUpload::readFileVersion(const QString& path, bool showErrors, QString& modelText)
{
    if (path.isEmpty())
        return false;
    // For the length of the library call its error texts go to a message box; the redirection is
    // taken back right after it, before the result is looked at.
    if (showErrors)
        Utils::setErrorRedirect([](const QString& text) {
            ask(PromptService::Kind::Information, text, QMessageBox::Ok);
        });
    char model[200] = {};
    char bootrom[200] = {};
    const int read = Zudiruv_GetFileFirmwareVersion(QFile::encodeName(path).constData(), model, bootrom);
    if (showErrors)
        Utils::setErrorRedirect({});
    modelText = QString::fromLatin1(model);
    // The library reports success with exactly 1; any other value counts as failure.
    return read == 1;
}

void ToolFirmwareUpload::analyseNoxPackage()
{
    // From here on the package name is the full path of the unpacked binary, which packagePath()
    // passes on to the worker unchanged.
    index.packageFileName = findFirstBinary(unzipFolder(Side::Automatic));
    setProgress(ProgressDone);
    if (!index.packageFileName.isEmpty()) {
        QString modelText;
        if (readFileVersion(index.packageFileName, true, modelText)) {
            showLatestOrMismatch(versionTextOfModelText(modelText));
            ui->pushButtonStart->setEnabled(
                isLatestNotOlder(ui->labelFirmwareLatestValue->text(), ui->label_FirmwareValue->text()));
        } else {
            ui->pushButtonStart->setEnabled(false);
            ui->labelFirmwareLatestValue->setText(tr("Error: Failed to load firmware file."));
        }
    }
    // Set even when the file could not be read. beginUpload() then still refuses, because the
    // error text in the label reads as 0, which is below a current version such as 6.20.
    automaticUpdateReady = true;
    ui->pushButtonCheck->setEnabled(true);
    hideProgress();
}

void ToolFirmwareUpload::analyseNetworkPackage()
{
    const QString versionFile = findVersionFile(unzipFolder(Side::Automatic));
    setProgress(ProgressDone);
    if (!index.packageFileName.isEmpty()) {
        if (!versionFile.isEmpty()) {
            // Kept as a member because these versions are needed beyond this check. The Platform
            // entry stands for the whole package; without one the text is "-1.-1".
            unitVersions = readFirmwareVersionFile(versionFile);
            showLatestOrMismatch(unitVersions.value(Platform).toString());
        }
        // Judged from the files actually unpacked, the version file and the product line, so a
        // package with a fitting version can still be refused.
        const NetworkPackageFault fault =
            networkPackageFault(unpackingOf(Side::Automatic)->unpacked, versionFile, productLine());
        if (fault == NetworkPackageFault::None) {
            ui->pushButtonStart->setEnabled(
                isLatestNotOlder(ui->labelFirmwareLatestValue->text(), ui->label_FirmwareValue->text()));
        } else {
            ui->pushButtonStart->setEnabled(false);
            ui->labelFirmwareLatestValue->setText(packageRefusal(fault, tr("Error: Failed to load firmware file.")));
            versionMismatch = true; // a package that cannot be installed never is
        }
    }
    automaticUpdateReady = true;
    ui->pushButtonCheck->setEnabled(true);
    hideProgress();
}

// Finishes the check for families whose package is the binary itself. A failed read shows no box,
// only the label's text. Start is enabled here without a comparison, which beginUpload() makes
// later.
void ToolFirmwareUpload::readBinaryPackageVersion()
{
    setProgress(ProgressDone);
    ui->pushButtonCheck->setEnabled(true);
    QString modelText;
    if (readFileVersion(packagePath(), false, modelText)) {
        ui->pushButtonStart->setEnabled(true);
        ui->labelFirmwareLatestValue->setText(versionTextOfModelText(modelText));
    } else {
        ui->pushButtonStart->setEnabled(false);
        ui->buttonShowInfo->hide();
        ui->labelFirmwareLatestValue->setText(tr("Error: Failed to load firmware file."));
        // Makes the call at the end do nothing, so a file that could not be read is not uploaded.
        uploadRequested = false;
    }
    automaticUpdateReady = true;
    hideProgress();
    continueToUploadWhenRequested();
}

void ToolFirmwareUpload::sendFirmwareServiceRequest(int requestType, const QString& resultText)
{
    const FirmwareInstrument connected = instrument();
    // Two decimals, so 6.2 is sent as "6.20".
    QString firmware = QString::number(connected.model.firmware, 'f', 2);
    // For request type 1 outside the network families the version in the latest label is sent
    // instead of the one in the instrument record.
    if (requestType == 1 && !isNetworkFamily(family()))
        firmware = ui->labelFirmwareLatestValue->text();
    // Stored before the post, so that the type is already right if the answer's handling asks for
    // it.
    lastRequest = requestType;
    WebServiceContext& context = WebServiceContext::instance();
    context.testMode = false;
    context.postFirmwareRequest(connected.serialNumber, connected.modelName, firmware, requestType, this, resultText);
}

// ---- Start ----

void ToolFirmwareUpload::startUpload()
{
    if (!instrument().connected) {
        ask(PromptService::Kind::Warning, tr("Please reconnect the instrument."), QMessageBox::Ok);
        return;
    }
    ui->pushButtonStart->setEnabled(false);
    // The index gave the version and no package has to be on disk yet. The flag carries the user's
    // Start through the download to afterPackage(), which then calls beginUpload().
    if (latestKnown && automaticTab()) {
        uploadRequested = true;
        startDownload(index.packageFileName, Download::Package);
    } else {
        beginUpload();
    }
}

// Undoes the start after a refusal or a cancelled question and makes Start available again. The
// result is always false.
bool ToolFirmwareUpload::stopBeginUpload()
{
    uploadInProgress = false;
    ui->pushButtonCheck->setEnabled(automaticAvailable);
    ui->pushButtonStart->setEnabled(true);
    return false;
}

// Asks everything that can stop an update before anything is sent to the instrument for
// installing. The order is: attached units, a usable file or version, the user's confirmation,
// then the service's agreement on the automatic tab or the worker on the manual one. Each refusal
// goes through stopBeginUpload().
void ToolFirmwareUpload::beginUpload()
{
    uploadInProgress = true;
    const bool automatic = automaticTab();
    const FirmwareInstrument connected = instrument();
    // Remembered for the run, so that it does not depend on the instrument still being connected
    // later.
    networkFamilyUpload = isNetworkFamily(family());

    if (family() == FirmwareFamily::QmxVq) {
        if (Zudiruv_SendCommand("GIV\r") != 1) {
            ask(PromptService::Kind::Critical, tr("Instrument has been disconnected."), QMessageBox::Ok | QMessageBox::Cancel);
            stopBeginUpload();
            return;
        }
        // The answer lies in the library's receive buffer and is read before any other command is
        // sent.
        const UnitVersions attached = parseUnitVersions(QString::fromLatin1(Zudiruv_Get_s_RxBuffer()));
        // With qlr set neither question is asked, as such an instrument has no sensing unit to
        // miss.
        if (!connected.qlr) {
            // The question appears only when the reply has no line for the unit. Ok goes on
            // without that unit; any other answer stops the start.
            if (!attached.contains(SensingUnit)
                && ask(PromptService::Kind::Information,
                       tr("Zudiruv QMX vq sensing unit not attached.\nDo you still want to proceed firmware update "
                          "process?\nThe firmware of the sensing unit will not be updated!"),
                       QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
                stopBeginUpload();
                return;
            }
            if (!attached.contains(SpectralUnit)
                && ask(PromptService::Kind::Information,
                       tr("Zudiruv QMX vq spectral unit not attached.\nDo you still want to proceed firmware update "
                          "process?\nThe firmware of the spectral unit will not be updated!"),
                       QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
                stopBeginUpload();
                return;
            }
        }
    }

    if (!automatic) {
        if (selectedFilePath.isEmpty()) {
            ask(PromptService::Kind::Information, tr("Please select a firmware file"), QMessageBox::Ok);
            stopBeginUpload();
            return;
        }
    } else {
        // The first reason that applies is shown. Readiness is tested first, because before a
        // finished check the label holds no version to compare.
        QString refusal;
        if (!automaticUpdateReady)
            refusal = tr("Automatic update unavailable.\nRetrieve newest firmware using 'Check for latest firmware'!");
        else if (versionMismatch)
            refusal = tr("Firmware version incorrect.\nThe available update will not be installed!");
        else if (!isLatestNotOlder(ui->labelFirmwareLatestValue->text(), ui->label_FirmwareValue->text()))
            refusal = tr("Considering the current firmware version, no firmware updates are available!");
        if (!refusal.isEmpty()) {
            ask(PromptService::Kind::Warning, refusal, QMessageBox::Ok);
            stopBeginUpload();
            return;
        }
    }

    const QString currentVersion = ui->label_FirmwareValue->text();
    const QString newVersion = automatic ? ui->labelFirmwareLatestValue->text() : ui->labelFirmwareCurrentFileValue->text();
    QMessageBox::StandardButton confirmed;
    // Compared as text, not as numbers: "6.20" against "6.20 b3" counts as a different version and
    // gets the plain confirmation, while two equal texts bring the reinstall warning.
    if (currentVersion != newVersion)
        confirmed = ask(PromptService::Kind::Information,
                        automatic ? tr("Please confirm the automatic update process!")
                                  : tr("Please confirm the manual update process!"),
                        QMessageBox::Ok | QMessageBox::Cancel);
    else
        confirmed = ask(PromptService::Kind::Warning,
                        tr("Firmware %1 is already installed. Would you like to reinstall it?").arg(newVersion),
                        QMessageBox::Ok | QMessageBox::Cancel);
    if (confirmed != QMessageBox::Ok) {
        stopBeginUpload();
        return;
    }

    if (automatic) {
        if (!WebAccess::internetAllowed()) {
            // No answer would ever come: the update cannot be agreed.
            ui->labelFirmwareLatestValue->setText(WebAccess::internetOffText());
            stopBeginUpload();
            return;
        }
        // Nothing is installed yet. The method returns with uploadInProgress still set, and
        // startFirmwareUploadThread() takes the flow up with the service's answer.
        sendFirmwareServiceRequest(2, QString());
        ui->pushButtonCheck->setEnabled(false);
        ui->pushButtonStart->setEnabled(false);
        return;
    }
    // A second worker must not start while one exists: both would use the same instrument and the
    // one pointer.
    if (uploadWorker)
        return;
    // For a network family browseFilePressed() removed what it had unpacked after judging it, so
    // the files have to be unpacked again here.
    unzipPackage(Side::Manual, selectedFilePath);
    const QString versionFile = findVersionFile(unzipFolder(Side::Manual));
    // Replaces the versions an automatic check may have left with those of the chosen package.
    if (!versionFile.isEmpty() && networkFamilyUpload)
        unitVersions = readFirmwareVersionFile(versionFile);
    startWorker(selectedFilePath, Side::Manual);
}

// `serviceAnswered` only selects the text: a refusal by the service reads differently from no
// answer at all. Either way the start is undone.
void ToolFirmwareUpload::startFirmwareUploadThread(bool agreed, bool serviceAnswered)
{
    if (!agreed) {
        ask(PromptService::Kind::Warning,
            serviceAnswered ? tr("The firmware service did not agree to this update.")
                            : tr("Internet connection is not available. Firmware update will not continue."),
            QMessageBox::Ok);
        stopBeginUpload();
        return;
    }
    // An agreement that arrives while a worker exists is ignored. The path is the unpacked binary
    // for Nox families and the downloaded file for the others.
    if (!uploadWorker)
        startWorker(packagePath(), Side::Automatic);
}

void ToolFirmwareUpload::startWorker(const QString& path, Side side)
{
    // Records whose folder the running upload belongs to.
    uploadSide = side;
    ui->pushButtonCheck->setEnabled(false);
    ui->pushButtonStart->setEnabled(false);
    // An error left by an earlier call would otherwise be taken for one of this run.
    Utils::clearLastZudiruvError();
    ui->progressBar->setValue(0);
    ui->progressBar->show();
    // A comPort of 0 tells of USB or network.
    uploadWorker = new ThreadFirmwareUpload(path, instrument().comPort);
    // The end and the warnings are connected before start(), so that neither can be missed by a
    // worker that finishes quickly.
    connect(uploadWorker, &QThread::finished, this, &ToolFirmwareUpload::uploadFinished);
    if (links.relayWarnings)
        links.relayWarnings(uploadWorker);
    uploadWorker->start(QThread::InheritPriority);
}

void ToolFirmwareUpload::progressSet(int progress)
{
    ui->progressBar->setValue(progress);
}

// ---- the manual tab ----

void ToolFirmwareUpload::browseFilePressed()
{
    // A new choice would clear the manual folder, from which the running worker may be reading.
    if (uploadWorker)
        return;
    const QString path = PromptService::getOpenFileName(
        {nullptr, tr("Load firmware file ..."), Utils::GetDataFolder(), QString(), PromptService::FileDialog::Open});
    if (path.isEmpty())
        return;
    if (!Utils::IsValidPathText(path)) {
        ask(PromptService::Kind::Warning,
            tr("Invalid characters in the provided path ") + path + tr("\nPlease set another path to the file."),
            QMessageBox::Ok);
        return;
    }
    // The choice unpacks afresh; what the automatic check unpacked stays its own.
    cleanupFirmwareFiles(Side::Manual);
    // Taken once, so that the whole choice is judged against the same instrument.
    const FirmwareFamily connectedFamily = family();
    if (isNetworkFamily(connectedFamily)) {
        // The version shown comes from the file name: "pack_v620.zip" shows 6.20. It gives way to
        // the refusal text below if the package does not fit.
        ui->labelFirmwareCurrentFileValue->setText(versionTextOfPackageName(path));
        ui->lineEditFirmwareFilePath->setText(path);
        selectedFilePath = path;
        // Unpacked only to be judged and cleaned up again below; beginUpload() unpacks the path
        // remembered here once the user has confirmed.
        unzipPackage(Side::Manual, path);
        const NetworkPackageFault fault =
            networkPackageFault(unpackingOf(Side::Manual)->unpacked, findVersionFile(unzipFolder(Side::Manual)),
                                productLine());
        ui->pushButtonStart->setEnabled(fault == NetworkPackageFault::None);
        if (fault != NetworkPackageFault::None)
            ui->labelFirmwareCurrentFileValue->setText(
                packageRefusal(fault, tr("Error: Update package not compatible with connected instrument.")));
        cleanupFirmwareFiles(Side::Manual);
        return;
    }
    // A file that is no archive is used directly and has no version file, so its version comes
    // from its model text.
    QString file = path;
    QString versionFile;
    if (path.contains(QLatin1String(".zip"), Qt::CaseInsensitive)) {
        unzipPackage(Side::Manual, path);
        // Here the unpacked files stay in the manual folder, because the chosen firmware file is
        // one of them and the worker is given its path.
        const ManualChoice choice = chooseManualFiles(path, unpackingOf(Side::Manual)->unpacked);
        if (choice.firmwareFile.isEmpty()) {
            ask(PromptService::Kind::Information, tr("Firmware file not found!"), QMessageBox::Ok);
            return;
        }
        file = choice.firmwareFile;
        versionFile = choice.versionFile;
    }
    QString modelText;
    if (!readFileVersion(file, true, modelText))
        return;
    ui->pushButtonStart->setEnabled(true);
    if (!versionFile.isEmpty()) {
        const UnitVersions versions = readFirmwareVersionFile(versionFile);
        // One version file covers several units; the entry shown is the one for the connected kind
        // of instrument.
        const FirmwareUnit unit = connectedFamily == FirmwareFamily::VqSpectralUnit ? SpectralUnit : Platform;
        ui->labelFirmwareCurrentFileValue->setText(versions.value(unit).toString());
    } else {
        ui->labelFirmwareCurrentFileValue->setText(versionTextOfModelText(modelText));
    }
    ui->lineEditFirmwareFilePath->setText(file);
    selectedFilePath = file;
}

void ToolFirmwareUpload::showInfoPressed()
{
    QDialog dialog(QApplication::activeWindow(), Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Ui::FirmwareUpdateDialog form;
    form.setupUi(&dialog);
    // Set as plain text, so markup in the index's text is shown and not interpreted.
    form.textEdit->setPlainText(index.infoText);
    PromptService::exec(dialog);
}

void ToolFirmwareUpload::instrumentConnectionChanged(bool connected)
{
    // Only a disconnection is acted on; a new connection leaves the page as it is.
    if (connected)
        return;
    ui->pushButtonCheck->setEnabled(false);
    ui->pushButtonStart->setEnabled(false);
    ui->pushButtonBrowse->setEnabled(false);
    ui->buttonShowInfo->hide();
    for (QLabel* label : {ui->label_DeviceValue, ui->label_FirmwareValue, ui->labelFirmwareLatestValue,
                          ui->label_FirmwareValueManual, ui->label_DeviceValueManual, ui->labelFirmwareCurrentFileValue})
        label->clear();
    ui->lineEditFirmwareFilePath->clear();
    // Without a path beginUpload() asks for a file, so a choice made for the old instrument is not
    // installed on the next one.
    selectedFilePath.clear();
}

// ---- unpacking ----

QString ToolFirmwareUpload::unzipFolder(Side side) const
{
    const std::unique_ptr<SideUnpacking>& unpacking = unpackingOf(side);
    // Empty before the side's first unpacking and after its cleanup.
    return unpacking ? unpacking->folder.path() : QString();
}

// Until its side's cleanup, every unpacking of a side adds to the side's folder: the manual Start
// unpacks the chosen file again beside what the choice unpacked.
void ToolFirmwareUpload::unzipPackage(Side side, const QString& archive)
{
    std::unique_ptr<SideUnpacking>& unpacking = unpackingOf(side);
    // The folder is made at the first unpacking and kept for the following ones until
    // cleanupFirmwareFiles() drops it.
    if (!unpacking)
        unpacking = std::make_unique<SideUnpacking>();
    if (unpacking->folder.path().isEmpty()) {
        unpacking->unpacked.written.clear();
        return; // nowhere to unpack: the package then holds nothing that can be installed
    }
    FirmwareUnpacking result = ::unzipPackage(archive, unpacking->folder.path());
    // `written` describes the latest archive alone, while the extracted files add up over all
    // unpackings, so that the cleanup is told of each of them.
    unpacking->unpacked.written = result.written;
    unpacking->unpacked.extractedFiles << result.extractedFiles;
    // Newer folders go in front, so a folder made inside an older one comes before it in the list.
    unpacking->unpacked.createdFolders = result.createdFolders + unpacking->unpacked.createdFolders;
}

void ToolFirmwareUpload::cleanupFirmwareFiles(Side side)
{
    std::unique_ptr<SideUnpacking>& unpacking = unpackingOf(side);
    // The index belongs to the automatic check, so clearing the manual side passes no index path.
    const QString indexFile = side == Side::Automatic ? indexPath() : QString();
    ::cleanupFirmwareFiles(unpacking ? &unpacking->unpacked : nullptr, indexFile, unzipFolder(side));
    // Last, because it destroys the held folder with whatever is still in it, and the call above
    // needs its path and lists.
    unpacking.reset();
}
