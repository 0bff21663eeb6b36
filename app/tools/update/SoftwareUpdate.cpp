/*
 * Asks the maker's server for a newer version and, if the user accepts, downloads the installer
 * into the data folder. Both phases share startRequest and the reply slots; downloadToFile decides
 * whether incoming bytes are collected as answer text or written to the file. The answer leads
 * through readAnswer to downloadInstaller and downloadFile, and finishDownload ends the second
 * phase or follows a redirect. Signals of the dialog connect these steps, and closeLater ends it:
 * exec returns 1 once an installer is saved and 0 after a cancel or failure.
 */
#include "tools/SoftwareUpdate.h"

#include "ui_SoftwareUpdate.h"
#include "ui_SoftwareUpdateDialog.h"

#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "foundation/VersionTexts.h"
#include "tools/SoftwareUpdateAnswer.h"
#include "web/HttpTransportModule.h"
#include "web/WebAccess.h"

#include "http/HttpClient.h"
#include "http/HttpReply.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>

SoftwareUpdate::SoftwareUpdate(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::SoftwareUpdate>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    connect(ui->pushButtonAction, &QToolButton::clicked, this, &SoftwareUpdate::cancelClicked);
    connect(this, &SoftwareUpdate::uptodate, this, &SoftwareUpdate::cancelClicked);
    connect(this, &SoftwareUpdate::newInstallerAvailable, this, &SoftwareUpdate::downloadInstaller);
    connect(this, &SoftwareUpdate::fileDownloaded, this, &SoftwareUpdate::startUpdate);
    // A range from 0 to 0 makes the bar a busy indicator until updateDataReadProgress learns a
    // real total.
    ui->progressBar->setMaximum(0);
    ui->progressBar->setValue(-1);
    ui->labelProgress->setText(tr("Searching for latest version. Please wait..."));
    manager = new HttpClient(&HttpTransportModule::factory, this);
}

SoftwareUpdate::~SoftwareUpdate()
{
    aborted = true;
    if (reply) {
        // Disconnecting comes before the abort, so a finished signal sent by it cannot call
        // httpFinished on a dialog being destroyed.
        reply->disconnect(this);
        reply->abort();
    }
    dropReply();
}

void SoftwareUpdate::buildUpdateQuery()
{
    url = softwareUpdateQuery(QDateTime::currentDateTime());
    aborted = false;
    startRequest();
}

// The request goes out before the modal loop starts, and the loop then delivers its replies.
int SoftwareUpdate::exec()
{
    buildUpdateQuery();
    return QDialog::exec();
}

// Closing goes through the event queue, because many callers are still inside a reply's slot or a
// nested message box. With the dialog as context, the call is dropped if the dialog is gone by
// then.
void SoftwareUpdate::closeLater(int result)
{
    // Also right before the modal loop has started: the loop ends at once then.
    QMetaObject::invokeMethod(this, [this, result] { done(result); }, Qt::QueuedConnection);
}

// Sends whatever url holds: the version query, the installer or a confirmed redirect target. If
// the server is unavailable or the address is empty, the user is told and the dialog closes with
// 0.
void SoftwareUpdate::startRequest()
{
    const QString unavailable = WebAccess::makerServerUnavailableText();
    if (!unavailable.isEmpty() || url.isEmpty()) {
        PromptService::information(this, tr("Tessora"),
                                   unavailable.isEmpty() ? WebAccess::makerServerMissingText() : unavailable);
        closeLater(0);
        return;
    }
    reply = manager->get(WebAccess::request(url));
    connect(reply, &HttpReply::finished, this, &SoftwareUpdate::httpFinished);
    connect(reply, &HttpReply::readyRead, this, &SoftwareUpdate::httpReadyRead);
    connect(reply, &HttpReply::downloadProgress, this, &SoftwareUpdate::updateDataReadProgress);
}

// Also called by httpFinished to fetch the last bytes. In the download phase with no file open,
// the bytes are read and discarded.
void SoftwareUpdate::httpReadyRead()
{
    if (!reply)
        return;
    const QByteArray bytes = reply->readAll();
    if (file)
        file->write(bytes); // a failed write shows at commit
    else if (!downloadToFile)
        answerText += QString::fromUtf8(bytes);
}

void SoftwareUpdate::updateDataReadProgress(qint64 bytesRead, qint64 totalBytes)
{
    // An unknown total is reported as zero or less and leaves the busy indicator running.
    if (aborted || totalBytes <= 0)
        return;
    // The bar counts in int, so larger sizes are capped: a total of 3000000000 bytes gives a
    // maximum of 2147483647, and the bar is full once that many have arrived.
    ui->progressBar->setMaximum(static_cast<int>(qMin<qint64>(totalBytes, INT_MAX)));
    ui->progressBar->setValue(static_cast<int>(qMin<qint64>(bytesRead, INT_MAX)));
}

// Lets go of the current reply. It is disconnected first so that no late signal arrives, and
// deleted through the event loop because its own finished signal may be the caller. Without a
// reply nothing happens.
void SoftwareUpdate::dropReply()
{
    if (!reply)
        return;
    reply->disconnect(this);
    reply->deleteLater();
    reply = nullptr;
}

void SoftwareUpdate::httpFinished()
{
    if (!reply)
        return;
    // Reached when abort reports the end at once: the partial file is discarded, and nothing is
    // read or shown.
    if (aborted) {
        if (file)
            file->cancelWriting();
        file.reset();
        dropReply();
        return;
    }
    httpReadyRead();
    if (!downloadToFile) {
        // The error has to be read before dropReply, which sets reply to null. Dropping it before
        // readAnswer means nothing more arrives from it while a message box is open.
        const bool networkError = reply->error() != HttpReply::NoError;
        dropReply();
        readAnswer(networkError);
        return;
    }
    finishDownload(reply);
}

void SoftwareUpdate::readAnswer(bool networkError)
{
    const UpdateAnswer answer = readUpdateAnswer(answerText, networkError);
    switch (answer.kind) {
    case UpdateAnswer::UpToDate:
        PromptService::information(this, tr("Tessora"), tr("Your software is up to date."));
        emit uptodate();
        return;
    case UpdateAnswer::Failure:
        PromptService::information(this, tr("Tessora"),
                                   tr("There was a problem checking for updates.\nError ID: ") + QString::number(answer.errorId));
        writeLog(QStringLiteral("Error: Software update - Error ID: ") + QString::number(answer.errorId), ErrorLogKind);
        // This takes the same way out as a failed download: startUpdate turns false into a cancel
        // and the dialog ends with 0.
        emit fileDownloaded(false);
        return;
    case UpdateAnswer::Offer:
        // Both values are kept before the signal, as downloadInstaller runs within the emit and
        // shows the description; the checksum is needed only after the download.
        description = answer.description;
        expectedSha256 = answer.sha256;
        emit newInstallerAvailable(programFullVersion(), answer.version, answer.path);
        return;
    }
}

// The parameter installerPath is the path on the server and hides the member of the same name,
// which holds the local target and is set by downloadFile.
void SoftwareUpdate::downloadInstaller(const QString& currentVersion, const QString& availableVersion,
                                       const QString& installerPath)
{
    QDialog details(this);
    details.setWindowFlags(details.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    Ui::SoftwareUpdateDialog form;
    form.setupUi(&details);
    form.labelVersionNr->setText(
        tr("Version %1 is currently installed.\nVersion %2 is available.").arg(currentVersion, availableVersion));
    form.textEdit->setText(description.isEmpty() ? tr("No info available.") : description);
    if (PromptService::exec(details) != QDialog::Accepted) {
        cancelClicked();
        return;
    }
    writeMeasurementLog(QStringLiteral("Downloading latest installer, version: ") + availableVersion, false);
    ui->labelProgress->setText(tr("Downloading latest installer. Please wait..."));
    // Must be set before the request starts, or httpReadyRead and httpFinished would treat the
    // installer as the text of a version answer.
    downloadToFile = true;
    downloadFile(installerPath);
}

// Opens a fresh QSaveFile for the member installerPath; used for the first attempt and again after
// a redirect, whose earlier file was cancelled. On failure file is null again, so a non-null file
// is one that is open.
bool SoftwareUpdate::openInstallerFile()
{
    QDir().mkpath(QFileInfo(installerPath).absolutePath());
    // The installer of that name is replaced only once the new one is complete.
    file = std::make_unique<QSaveFile>(installerPath);
    if (file->open(QIODevice::WriteOnly))
        return true;
    file.reset();
    PromptService::information(this, tr("HTTP"), tr("Unable to save the installer."));
    return false;
}

void SoftwareUpdate::downloadFile(const QString& path)
{
    url = WebAccess::makerServerUrl(QStringLiteral("/TessoraUpdate/") + path);
    const QString name = installerFileName(url);
    if (name.isEmpty()) {
        PromptService::information(this, tr("HTTP"), tr("Unable to save the installer."));
        return;
    }
    installerPath = Utils::GetDataFolder() + QLatin1Char('/') + name;
    ui->labelPath->setText(installerPath);
    if (!openInstallerFile())
        return;
    aborted = false;
    startRequest();
}

// Handles the end of a download that was not aborted. Error and redirect target are taken from the
// reply before it is dropped; the error is judged first, so a redirect is followed only after a
// reply without one.
void SoftwareUpdate::finishDownload(HttpReply* finished)
{
    const QUrl target = finished->redirectTarget();
    const bool failed = finished->error() != HttpReply::NoError;
    dropReply();
    if (failed) {
        file->cancelWriting();
        file.reset();
        PromptService::information(this, tr("HTTP"), tr("Download failed. Please try again later."));
        emit fileDownloaded(false);
        return;
    }
    if (target.isEmpty()) {
        // Commit moves the temporary file to its final name and fails if any earlier write failed,
        // so the unchecked writes in httpReadyRead are accounted for here.
        const bool saved = file->commit();
        file.reset();
        if (!saved) {
            PromptService::information(this, tr("HTTP"), tr("Unable to save the installer."));
            emit fileDownloaded(false);
            return;
        }
        QFile written(installerPath);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // The checksum is taken from the file on disk after the commit. Without an expected value
        // verified is false and nothing is read. toHex gives lower-case digits, so the expected
        // text must be lower case to match. The signal below reports that the file was saved; the
        // checksum result is kept apart in verified.
        verified = !expectedSha256.isEmpty() && written.open(QIODevice::ReadOnly) && hash.addData(&written)
                   && hash.result().toHex() == expectedSha256;
        emit fileDownloaded(true);
        return;
    }
    file->cancelWriting();
    file.reset();
    // A relative target is resolved against the address just requested: "b.exe" after
    // "/TessoraUpdate/a.exe" becomes "/TessoraUpdate/b.exe".
    const QUrl resolved = url.resolved(target);
    if (resolved.scheme() != QLatin1String("https")) {
        // Certificates are only checked over https; a download is never led off it.
        writeLog(QStringLiteral("Error: SoftwareUpdate refused a redirect to ") + resolved.toString(), ErrorLogKind);
        PromptService::information(this, tr("HTTP"), tr("Download failed. Please try again later."));
        emit fileDownloaded(false);
        return;
    }
    PromptService::Message question{PromptService::Kind::Question, this, tr("HTTP"),
                                    tr("Redirect to %1 ?").arg(resolved.toString()),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
    if (PromptService::ask(question) != QMessageBox::Yes)
        return; // the dialog stays open until the user cancels
    // Only the address changes: installerPath keeps the name derived from the first one. A further
    // redirect is resolved against this address and asked about again.
    url = resolved;
    if (openInstallerFile())
        startRequest();
}

void SoftwareUpdate::cancelDownload()
{
    // Set before the abort, so that a finished signal sent from within it takes the aborted branch
    // of httpFinished. That branch may already drop the reply and the file, hence the null checks
    // below.
    aborted = true;
    if (reply)
        reply->abort();
    dropReply();
    if (file)
        file->cancelWriting();
    file.reset();
}

void SoftwareUpdate::cancelClicked()
{
    cancelDownload();
    closeLater(0);
}

// Starts no installer itself: it only turns the outcome into the dialog's result, 1 for a saved
// file and 0 by way of cancelClicked.
void SoftwareUpdate::startUpdate(bool complete)
{
    if (complete)
        closeLater(1);
    else
        cancelClicked();
}
