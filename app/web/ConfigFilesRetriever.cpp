/*
 * Fetches configuration files from the maker's server one at a time and stores them in the
 * configuration folder. Requests wait in a queue; downloadNextFile takes the next one only while
 * no reply is held. startRequest checks the name and the server, sendGet starts the transfer,
 * httpReadyRead gathers the body, and httpFinished follows a redirection, reports a failure or
 * saves the file. The flags of the current record decide whether the user is asked and told. The
 * reply must be dropped before the next file is started, or the queue stands still.
 */
#include "web/ConfigFilesRetriever.h"

#include "web/HttpTransportModule.h"
#include "web/WebAccess.h"

#include "http/HttpClient.h"
#include "http/HttpReply.h"

#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"

#include <QFile>
#include <QProgressDialog>
#include <QSaveFile>

#include <climits>

namespace {

// Configuration and reference files are small; a larger answer is no such file.
constexpr qint64 MaximumFileSize = 64LL * 1024 * 1024;
constexpr int MaximumRedirects = 5;

QMessageBox::StandardButton ask(QWidget* parent, PromptService::Kind kind, const QString& title, const QString& text,
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton)
{
    return PromptService::ask({kind, parent, title, text, QMessageBox::Yes | QMessageBox::No, defaultButton});
}

} // namespace

ConfigFilesRetriever::ConfigFilesRetriever(QWidget* parent)
    : QWidget(parent)
    , manager(new HttpClient(&HttpTransportModule::factory))
{
    buffer.reserve(262144);
}

// The reply is cut off and deleted before its client, so that aborting it cannot reach the slots
// of a half-destroyed object.
ConfigFilesRetriever::~ConfigFilesRetriever()
{
    if (reply) {
        reply->disconnect(this);
        reply->abort();
        delete reply;
    }
    delete progress.data();
    delete manager;
}

// "a/b.ini" gives "b.ini". "../b.ini", "a//b.ini" and names with a backslash give an empty string,
// which startRequest takes as unusable. All segments are checked, not just the last, because the
// whole name goes into the address.
QString ConfigFilesRetriever::targetNameOf(const QString& fileName)
{
    const QStringList segments = fileName.split(QLatin1Char('/'));
    for (const QString& segment : segments)
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String("..")
            || segment.contains(QLatin1Char('\\')))
            return {};
    return segments.last();
}

void ConfigFilesRetriever::requestFile(const QString& fileName, bool acceptUserInteraction, bool continueCheckAfterDownload)
{
    queue.append({fileName, acceptUserInteraction, continueCheckAfterDownload});
    downloadNextFile();
}

void ConfigFilesRetriever::downloadNextFile()
{
    // A held reply means a transfer is under way. The new record then stays queued until
    // httpFinished has dropped that reply.
    if (queue.isEmpty() || reply)
        return;
    const Record record = queue.takeFirst();
    // These two members describe the current file alone and are overwritten by the next record, so
    // they must not be read for a queued one.
    continueCheck = record.continueCheckAfterDownload;
    interactive = record.acceptUserInteraction;
    if (interactive) {
        const QString question = tr("Configuration file %1 is missing. \nConnect to Quenvari website and retrieve it ?")
                                     .arg(record.fileName);
        if (ask(parentWidget(), PromptService::Kind::Question, tr("Tessora"), question) != QMessageBox::Yes) {
            delete progress.data();
            return;
        }
    }
    createProgressDialog(interactive);
    startRequest(record.fileName);
}

void ConfigFilesRetriever::createProgressDialog(bool withWindow)
{
    // Without a window progress stays null, and later steps use that as the sign to work silently.
    delete progress.data();
    if (!withWindow)
        return;
    progress = new QProgressDialog(this);
    if (!connect(progress, &QProgressDialog::canceled, this, &ConfigFilesRetriever::cancelDownload))
        writeLog(QStringLiteral("Error: ConfigFilesRetriever cannot bind slot cancelDownload"), ErrorLogKind);
}

void ConfigFilesRetriever::startRequest(const QString& fileName)
{
    // Set before the checks, because finishWithoutTransfer names this file in its messages.
    currentFileName = fileName;
    const QString name = targetNameOf(fileName);
    if (name.isEmpty()) {
        finishWithoutTransfer(tr("The file name %1 cannot be used.").arg(fileName));
        return;
    }
    if (const QString unavailable = WebAccess::makerServerUnavailableText(); !unavailable.isEmpty()) {
        finishWithoutTransfer(unavailable);
        return;
    }
    const QUrl base = WebAccess::makerServer();
    QByteArray path = "/ini";
    // Each segment is encoded by itself so that the slashes between them survive: "a b/c.ini"
    // becomes "/ini/a%20b/c.ini". fromEncoded then takes the result as it is, without encoding the
    // percent signs again.
    for (const QString& segment : fileName.split(QLatin1Char('/')))
        path += '/' + QUrl::toPercentEncoding(segment);
    currentUrl = QUrl::fromEncoded(base.toEncoded() + path);
    // Folders in the requested name are dropped locally: "a/b.ini" is saved as "b.ini" directly in
    // the configuration folder.
    targetPath = Utils::GetConfigFilesFolder() + QLatin1Char('/') + name;

    // Without a window there is nobody to ask, and an existing file is replaced once the download
    // succeeds.
    if (QFile::exists(targetPath) && progress) {
        const QString question = tr("There already exists a file called %1 in the current directory. Overwrite?").arg(targetPath);
        if (ask(this, PromptService::Kind::Question, tr("HTTP"), question, QMessageBox::No) != QMessageBox::Yes) {
            delete progress.data();
            downloadNextFile();
            return;
        }
        // The file stays until a complete download replaces it.
    }
    if (progress) {
        progress->setWindowTitle(tr("HTTP"));
        progress->setLabelText(tr("Downloading %1.").arg(fileName));
        progress->show();
    }
    // Reset once per file, whereas sendGet resets the buffer and the size flag for every request.
    // A redirection thus keeps its count but starts with an empty body.
    aborted = false;
    redirects = 0;
    sendGet();
}

void ConfigFilesRetriever::sendGet()
{
    buffer.clear();
    tooLarge = false;
    reply = manager->get(WebAccess::request(currentUrl));
    // Pairs each connection's result with its slot name, so that the log can say which one failed.
    const struct {
        bool made;
        const char* slot;
    } bindings[] = {
        {bool(connect(reply, &HttpReply::finished, this, &ConfigFilesRetriever::httpFinished)), "httpFinished"},
        {bool(connect(reply, &HttpReply::readyRead, this, &ConfigFilesRetriever::httpReadyRead)), "httpReadyRead"},
        {bool(connect(reply, &HttpReply::downloadProgress, this, &ConfigFilesRetriever::updateDataReadProgress)),
            "updateDataReadProgress"},
        {bool(connect(reply, &HttpReply::errorOccurred, this, &ConfigFilesRetriever::networkError)), "networkError"},
    };
    for (const auto& binding : bindings)
        if (!binding.made)
            writeLog(QStringLiteral("Error: ConfigFilesRetriever cannot bind slot ") + QLatin1String(binding.slot), ErrorLogKind);
}

void ConfigFilesRetriever::httpReadyRead()
{
    // dropReply sets the pointer to null, so a late call finds nothing to read.
    if (!reply)
        return;
    buffer += reply->readAll();
    // The flag is set before the abort, so that httpFinished already finds the reason. It also
    // keeps further data from aborting again.
    if (buffer.size() > MaximumFileSize && !tooLarge) {
        tooLarge = true;
        reply->abort();
    }
}

void ConfigFilesRetriever::updateDataReadProgress(qint64 bytesRead, qint64 totalBytes)
{
    if (aborted || !progress)
        return;
    // The dialog counts in int, so larger sizes are capped at INT_MAX instead of overflowing.
    progress->setMaximum(int(qMin<qint64>(totalBytes, INT_MAX)));
    progress->setValue(int(qMin<qint64>(bytesRead, INT_MAX)));
}

void ConfigFilesRetriever::networkError(int)
{
    // Handled once the reply has finished.
}

void ConfigFilesRetriever::cancelDownload()
{
    // Set before the abort, so that httpFinished takes the end for the user's wish and not for a
    // network error.
    aborted = true;
    if (reply)
        reply->abort();
}

// Called while the reply's own finished signal is being handled, hence deleteLater and not delete.
// Clearing the pointer is what lets downloadNextFile go on.
void ConfigFilesRetriever::dropReply()
{
    if (reply) {
        reply->disconnect(this);
        reply->deleteLater();
    }
    reply = nullptr;
}

// Ends a request that never got a reply, so there is nothing to drop before the next file.
void ConfigFilesRetriever::finishWithoutTransfer(const QString& why)
{
    writeErrorLog(QStringLiteral("Error: ConfigFilesRetriever: ") + currentFileName + QStringLiteral(": ") + why);
    if (progress) {
        progress->hide();
        PromptService::information(this, tr("HTTP"), tr("Download of %1 failed.\n%2").arg(currentFileName, why));
    }
    delete progress.data();
    if (signalDue())
        emit fileDownloaded(false);
    downloadNextFile();
}

void ConfigFilesRetriever::httpFinished()
{
    if (!reply)
        return;
    if (aborted) {
        dropReply();
        if (progress) {
            progress->hide();
            emit fileDownloaded(false);
        }
        downloadNextFile();
        return;
    }
    if (progress)
        progress->hide();
    const QUrl redirection = reply->redirectTarget();
    QString failure;
    // Size comes first: the abort it caused may have left an error on the reply that would hide
    // the real reason.
    if (tooLarge)
        failure = tr("the file is larger than %1 bytes").arg(MaximumFileSize);
    else if (reply->error() != HttpReply::NoError)
        failure = reply->errorString();

    if (failure.isEmpty() && !redirection.isEmpty()) {
        // A relative target is resolved against the current address: "/new/a.ini" stays on the
        // same server.
        const QUrl next = currentUrl.resolved(redirection);
        bool follow = false;
        // The counter starts at 0 and grows with each one followed, so five are followed and the
        // sixth is refused. Beyond that an interactive request asks the user, while a silent one
        // follows only within the same origin.
        if (next.scheme() != QLatin1String("https") || redirects >= MaximumRedirects)
            failure = tr("refused redirection to %1").arg(next.toString());
        else if (interactive)
            follow = ask(nullptr, PromptService::Kind::Question, tr("HTTP"), tr("Redirect to %1 ?").arg(next.toString()))
                == QMessageBox::Yes;
        else if (WebAccess::sameOrigin(next, currentUrl))
            follow = true;
        else
            failure = tr("refused redirection to another server: %1").arg(next.toString());
        if (follow) {
            // The old reply must go first, as sendGet overwrites the pointer.
            dropReply();
            currentUrl = next;
            ++redirects;
            sendGet();
            return;
        }
        if (failure.isEmpty()) { // the user declined
            dropReply();
            downloadNextFile();
            return;
        }
    }
    if (failure.isEmpty()) {
        bool announcedKnown = false;
        const qint64 announced = reply->rawHeader("Content-Length").trimmed().toLongLong(&announcedKnown);
        // A connection that closes early can look like a normal end. With 1000 bytes announced and
        // 600 in the buffer the file is refused; without a usable Content-Length there is nothing
        // to compare.
        if (announcedKnown && announced != buffer.size())
            failure = tr("the transfer ended after %1 of %2 bytes").arg(buffer.size()).arg(announced);
    }

    if (!failure.isEmpty()) {
        // The local file stays: it may be all the user has.
        writeErrorLog(QStringLiteral("Error: ConfigFilesRetriever cannot download ") + currentUrl.toString() + QStringLiteral(": ") + failure);
        // An interactive request tells the user and signals false. A silent one with continueCheck
        // signals false only if the user agrees to go on with the local file; otherwise no signal
        // is sent.
        if (interactive) {
            PromptService::information(this, tr("HTTP"), tr("Download failed: %1.").arg(failure));
            emit fileDownloaded(false);
        } else if (continueCheck) {
            const QString question = tr("Cannot connect to the Quenvari web server for downloading the latest reference file. "
                                        "Continue with local reference file?");
            if (ask(nullptr, PromptService::Kind::Information, tr("HTTP"), question) == QMessageBox::Yes)
                emit fileDownloaded(false);
        }
    } else {
        const bool saved = saveFile();
        if (signalDue())
            emit fileDownloaded(saved);
    }
    // Dropped only now: while the prompts above are open, the held reply keeps a new requestFile
    // from starting a second transfer.
    dropReply();
    downloadNextFile();
}

bool ConfigFilesRetriever::saveFile()
{
    // The data goes to a temporary file, and commit puts it in place of the old one. A failed
    // write therefore leaves the existing file untouched.
    QSaveFile file(targetPath);
    if (file.open(QIODevice::WriteOnly) && file.write(buffer) == buffer.size() && file.commit())
        return true;
    writeErrorLog(QStringLiteral("Error: ConfigFilesRetriever cannot save ") + targetPath + QStringLiteral(": ") + file.errorString());
    if (interactive)
        PromptService::information(this, tr("HTTP"), tr("Unable to save the file %1: %2.").arg(targetPath, file.errorString()));
    return false;
}
