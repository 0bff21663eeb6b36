// "Check for Updates": asks the maker's web server whether a newer program exists, shows what it
// offers and, on the user's consent, downloads the installer into the data folder with progress.
// The modal loop answers 1 only for a complete download; installerVerified() tells whether it
// matches the checksum the server gave.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QUrl>

#include <memory>

namespace Ui {
class SoftwareUpdate;
class SoftwareUpdateDialog;
}
class HttpClient;
class HttpReply;
class QSaveFile;

class SoftwareUpdate : public QDialog {
    Q_OBJECT
public:
    explicit SoftwareUpdate(QWidget* parent = nullptr);
    ~SoftwareUpdate() override;

    // Builds the update query and starts it; the caller then runs the modal loop.
    void buildUpdateQuery();
    QString installerFilePath() const { return installerPath; }
    bool installerVerified() const { return verified; }
    QUrl currentUrl() const { return url; }
    Ui::SoftwareUpdate& form() const { return *ui; }

signals:
    void fileDownloaded(bool complete);
    void newInstallerAvailable(const QString& currentVersion, const QString& availableVersion,
                               const QString& installerPath);
    void uptodate();

public slots:
    void cancelDownload();
    void httpFinished();
    void httpReadyRead();
    void updateDataReadProgress(qint64 bytesRead, qint64 totalBytes);
    void cancelClicked();
    void downloadInstaller(const QString& currentVersion, const QString& availableVersion,
                           const QString& installerPath);
    void startUpdate(bool complete);
    int exec() override;

private:
    void startRequest();
    void readAnswer(bool networkError);
    void downloadFile(const QString& path);
    bool openInstallerFile();
    void finishDownload(HttpReply* finished);
    void closeLater(int result);
    void dropReply();

    std::unique_ptr<Ui::SoftwareUpdate> ui;
    QUrl url;
    HttpClient* manager = nullptr;
    QPointer<HttpReply> reply;
    std::unique_ptr<QSaveFile> file;
    QString installerPath;
    QString answerText;
    QString description;
    QByteArray expectedSha256;
    bool verified = false;
    bool aborted = false;
    bool downloadToFile = false;
};
