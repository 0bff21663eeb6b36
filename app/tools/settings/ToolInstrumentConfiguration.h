// The instrument configuration tool: lists the configuration files of the ConfigFiles folder,
// copies another one in or fetches the instrument's original from the maker's server, and sends
// the chosen one to the instrument line by line in a worker, with a progress bar.
#pragma once

#include "foundation/GThread.h"
#include "tools/ServiceToolLinks.h"
#include "tools/ToolPage.h"

#include <QPointer>

#include <memory>

namespace Ui {
class ToolStepUploadCfg;
}

class ToolInstrumentConfiguration : public ToolPage {
    Q_OBJECT
public:
    class ThreadUploadConfiguration : public GThread {
    public:
        explicit ThreadUploadConfiguration(QString path);
        bool succeeded() const { return success; }
        static void progressCallback(int percent, const char* text);

    protected:
        void run() override;

    private:
        QString path;
        bool success = false;
    };

    explicit ToolInstrumentConfiguration(ServiceToolLinks links, QWidget* parent = nullptr);
    ~ToolInstrumentConfiguration() override;

    bool busy() const override { return uploadThread != nullptr; }
    // A configuration download has ended: the list shows what the folder holds now.
    void refresh() override;
    void FillFilesComboBox();
    Ui::ToolStepUploadCfg& form() const { return *ui; }

signals:
    void progressChanged(int percent);

public slots:
    void startUpload();
    void startRetrieveOriginal();
    void LoadConfigFile();
    void uploadFinished();
    void progressSet(int percent);

private:
    void forgetUpload();

    ServiceToolLinks links;
    std::unique_ptr<Ui::ToolStepUploadCfg> ui;
    ThreadUploadConfiguration* uploadThread = nullptr;
    // The original configuration asked for by Retrieve, selected once it has arrived.
    QString awaitedFile;
};
