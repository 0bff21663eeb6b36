// Fetches configuration and reference files from the maker's web server ("/ini/<name>") into the
// data folder's ConfigFiles folder, one at a time from a queue. A silent download asks nothing; an
// interactive one asks before it starts and before it overwrites, shows a progress window that can
// cancel it and reports failures. A file is replaced only by a complete download.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <QUrl>
#include <QWidget>

class HttpClient;
class HttpReply;

class ConfigFilesRetriever : public QWidget {
    Q_OBJECT

public:
    explicit ConfigFilesRetriever(QWidget* parent = nullptr);
    ~ConfigFilesRetriever() override;

    // Queues one file and starts the queue when it is idle.
    void requestFile(const QString& fileName, bool acceptUserInteraction, bool continueCheckAfterDownload);

    void downloadNextFile();
    bool isBusy() const { return reply != nullptr; }
    QProgressDialog* progressWindow() const { return progress; }

    // The file's place in the ConfigFiles folder: its last segment; empty for a name that has none
    // or holds an empty, "." or ".." segment.
    static QString targetNameOf(const QString& fileName);

signals:
    // Whether the file was saved; sent for interactive downloads and for those a check waits for.
    void fileDownloaded(bool saved);

public slots:
    void cancelDownload();
    void httpFinished();
    void httpReadyRead();
    void updateDataReadProgress(qint64 bytesRead, qint64 totalBytes);
    void networkError(int code);

private:
    struct Record {
        QString fileName;
        bool acceptUserInteraction;
        bool continueCheckAfterDownload;
    };

    void createProgressDialog(bool interactive);
    void startRequest(const QString& fileName);
    void sendGet();
    bool saveFile();
    // Ends the current record without a transfer: the signal when one is due, then the next record.
    void finishWithoutTransfer(const QString& why);
    void dropReply();
    bool signalDue() const { return interactive || continueCheck; }

    QString currentFileName;
    QUrl currentUrl;
    QString targetPath;
    HttpClient* manager;
    HttpReply* reply = nullptr;
    bool aborted = false;
    QPointer<QProgressDialog> progress;
    bool interactive = false;
    bool continueCheck = false;
    bool tooLarge = false;
    int redirects = 0;
    QByteArray buffer;
    QList<Record> queue;
};
