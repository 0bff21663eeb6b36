// The "Firmware Update" tool of the tools page. "Automatic check" fetches the firmware index from
// the maker's web server, shows the installed and the latest firmware, fetches and examines the
// model's package, asks the firmware service to agree and uploads; "Manual selection" uploads a
// file the user picks. The upload runs in a worker; a network instrument then installs the
// package by itself, and every unit's version is checked, shown, logged and reported.
#pragma once

#include "foundation/GThread.h"
#include "tools/FirmwareIndex.h"
#include "tools/FirmwarePackage.h"
#include "tools/FirmwareToolLinks.h"
#include "tools/FirmwareUnzipFolder.h"
#include "tools/FirmwareVersion.h"
#include "tools/ToolPage.h"
#include "web/FirmwareServiceClient.h"

#include <QPointer>
#include <QUrl>

#include <array>
#include <atomic>
#include <memory>

namespace Ui {
class ToolStepFirmware;
}
class HttpClient;
class HttpReply;
class QProgressDialog;
class QSaveFile;

class ToolFirmwareUpload : public ToolPage, public FirmwareServiceClient {
    Q_OBJECT
public:
    class ThreadFirmwareUpload : public GThread {
    public:
        ThreadFirmwareUpload(QString packagePath, int comPort);
        bool succeeded() const { return success; }
        static void progressCallback(int percent, const char* text);

    protected:
        void run() override;

    private:
        const QString packagePath;
        const int comPort;
        std::atomic<bool> success{false};
    };

    ToolFirmwareUpload(FirmwareToolLinks links, bool automaticAvailable, QWidget* parent = nullptr);
    ~ToolFirmwareUpload() override;

    // The most recently made tool; the device library's progress callback and the main window's
    // status timer reach it here.
    static ToolFirmwareUpload* current();

    // An update has been begun and has not ended; the tools page cannot be left meanwhile.
    bool busy() const override { return uploadInProgress || uploadWorker; }
    bool isUploadInProgress() const { return uploadInProgress; }
    int lastRequestType() const { return lastRequest; }
    Ui::ToolStepFirmware& form() const { return *ui; }

    QObject* serviceClientObject() override { return this; }
    int lastFirmwareRequestType() const override { return lastRequest; }
    void firmwareAgreement(bool agreed) override { startFirmwareUploadThread(agreed, false); }
    void firmwareAnswer(bool agreed, bool serviceAnswered) override { startFirmwareUploadThread(agreed, serviceAnswered); }
    void startFirmwareUploadThread(bool agreed, bool serviceAnswered);

    QString showQmxVqResults(const UnitVersions& expected);
    QString showPivraVqResults(const UnitVersions& expected);

signals:
    void progressChanged(int percent);

public slots:
    void instrumentConnectionChanged(bool connected) override;
    void startChecking();
    void startUpload();
    void uploadFinished();
    void progressSet(int progress);
    void cancelDownload();
    void httpFinished();
    void httpReadyRead();
    void browseFilePressed();
    void showInfoPressed();

private:
    enum class Download { Index, Package, Bootrom };
    // The two sides of the tool that unpack, each into a folder of its own.
    enum class Side { Automatic, Manual };
    struct SideUnpacking {
        HeldUnzipFolder folder;
        FirmwareUnpacking unpacked;
    };

    void startDownload(const QString& fileName, Download kind);
    void sendDownloadRequest();
    void downloadFailed(const QString& text);
    void afterIndex();
    void afterPackage();
    bool packageMatchesIndex(const QString& path);
    void sendFirmwareServiceRequest(int requestType, const QString& resultText);
    void beginUpload();
    bool stopBeginUpload();
    void analyseNoxPackage();
    void analyseNetworkPackage();
    void readBinaryPackageVersion();
    void continueToUploadWhenRequested();
    void showLatestOrMismatch(const QString& version);
    void startWorker(const QString& path, Side side);
    void verifyNetworkUnits(const QString& modelName, const QString& serial);
    void unzipPackage(Side side, const QString& archive);
    QString unzipFolder(Side side) const;
    // Removes what the side unpacked, and for the automatic check the index it fetched.
    void cleanupFirmwareFiles(Side side);
    std::unique_ptr<SideUnpacking>& unpackingOf(Side side) { return unpackings[static_cast<std::size_t>(side)]; }
    const std::unique_ptr<SideUnpacking>& unpackingOf(Side side) const
    {
        return unpackings[static_cast<std::size_t>(side)];
    }
    bool readFileVersion(const QString& path, bool showErrors, QString& modelText);
    bool automaticTab() const;
    FirmwareInstrument instrument() const;
    FirmwareFamily family() const;
    QString productLine() const;
    QString packagePath() const;
    QString indexPath() const;
    void setProgress(int value);
    void hideProgress();

    FirmwareToolLinks links;
    std::unique_ptr<Ui::ToolStepFirmware> ui;
    const bool automaticAvailable;
    std::unique_ptr<HttpClient> network;
    QUrl downloadUrl;
    QPointer<HttpReply> reply;
    std::unique_ptr<QSaveFile> downloadFile;
    Download downloading = Download::Index;
    std::unique_ptr<QProgressDialog> progressDialog;
    ThreadFirmwareUpload* uploadWorker = nullptr;

    FirmwareIndexEntries index;
    QString selectedFilePath;
    UnitVersions unitVersions;
    std::array<std::unique_ptr<SideUnpacking>, 2> unpackings; // by side
    Side uploadSide = Side::Manual; // whose files the running worker uploads

    bool downloadAborted = false;
    bool automaticUpdateReady = false;
    bool uploadInProgress = false;
    bool latestKnown = false;
    bool versionMismatch = false;
    bool uploadRequested = false;
    bool networkFamilyUpload = false;
    int lastRequest = -1;
};
