// The unit explorer: a two-pane file manager between a folder of the computer and the connected
// handheld unit's file system. It walks both trees, creates and deletes on the unit, copies files
// and folders both ways in its transfer thread, imports a unit measurement as a measurement
// export, sends a job with its files and, in advanced mode, formats the unit's memory card.
//
// The unit acts on bare names in its own current folder; the explorer therefore enters the shown
// unit folder ("zudiruv_cd") before it deletes or creates there, and acts only on the unit's "OK".
#pragma once

#include "nox/FileEntry.h"
#include "nox/NoxTransfer.h"

#include "foundation/GThread.h"

#include <QString>
#include <QWidget>

#include <atomic>
#include <memory>

class FileItem;
class QListWidgetItem;
class QStackedWidget;
namespace Ui {
class NoxExplorer;
}

class NoxExplorer : public QWidget {
    Q_OBJECT

public:
    // The transfer of one entry, on folders fixed at its start.
    class SendThread : public GThread {
    public:
        using GThread::GThread;
        NoxExplorer* explorer = nullptr;
        QString name;
        bool isDirectory = false;
        int mode = 0; // 0 from the unit, 1 to the unit
        NoxTransfer transfer;
        std::atomic<bool> result{false};

    protected:
        void run() override;
    };

    // Built on `stack`; a WizardSteps stack gets the page added and slides to it.
    explicit NoxExplorer(QWidget* stack);
    // Requests a cancel of a running transfer and waits for it within a bound; a transfer that
    // outlasts it finishes on its own and is then deleted.
    ~NoxExplorer() override;

    static NoxExplorer* live();

    static bool listNoxFolder(const QString& folder, FileEntries& entries);
    static bool listLocalFolder(const QString& folder, FileEntries& entries);

    bool getFromNox(const QString& name, bool isDirectory);
    bool sendToNox(const QString& name, bool isDirectory);
    bool deleteOnNox(const QString& name, bool isDirectory);

    // The device library's progress callback of the transfers, the import and the job export.
    static void transferProgressCallback(int percent, const char* text);

    QString noxFolder;
    QString localFolder;
    FileItem* selectedNoxItem = nullptr;
    FileItem* selectedLocalItem = nullptr;
    std::unique_ptr<Ui::NoxExplorer> ui;
    bool advanced = false;
    QStackedWidget* stack = nullptr;
    bool busy = false;
    SendThread* sendThread = nullptr;
    bool transferResult = false;

    // How long closing waits for a cancelled transfer.
    static constexpr int CloseWaitMs = 8000;

signals:
    void progressChanged(int percent, QString text);

public slots:
    void BuildNoxList();
    void BuildLocalList();

    void onNoxItemClicked(QListWidgetItem* item);
    void onNoxItemDoubleClicked(QListWidgetItem* item);
    void onLocalItemClicked(QListWidgetItem* item);
    void onLocalItemDoubleClicked(QListWidgetItem* item);
    void onAdvanced(int state);
    void onBrowse();
    void onOpenExplorer();
    void onProgressSet(int percent, QString text);
    void onDelete();
    void onCreateDir();

    void onNoxToLocal();
    void onLocalToNox();
    void sendFinished();
    void onCancel();
    void onImportMeasurement();
    void onExportJob();
    void onFormatSD();

private:
    void beginTransferUi();
    void endTransferUi();
    void startTransfer(const QString& name, bool isDirectory, int mode);
    // Enters the shown unit folder; false unless the unit answered "OK".
    bool enterShownNoxFolder();
    void tell(const QString& text);
    // The message followed by what failed and why, each "<name>: <reason>".
    static QString withReasons(const QString& message, const QStringList& reasons);
    NoxTransfer currentTransfer() const;

    std::shared_ptr<std::atomic<bool>> closing = std::make_shared<std::atomic<bool>>(false);
};
