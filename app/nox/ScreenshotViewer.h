// The screenshot viewer: lists the handheld unit's screenshots in its system folder, fetches one
// in its import thread, decodes it, keeps it as a JPEG file in the "NoxScreenshots" folder of the
// data folder and shows it; it also shows the screenshots kept there.
#pragma once

#include "foundation/GThread.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <atomic>
#include <memory>

class ImageWidget;
class QListWidgetItem;
class QStackedWidget;
namespace Ui {
class ScreenshotViewer;
}

class ScreenshotViewer : public QWidget {
    Q_OBJECT

public:
    class ImportThread : public GThread {
    public:
        using GThread::GThread;
        QString name;
        QString localFolder;
        std::unique_ptr<QImage> image;
        int status = 0; // 0 not decoded, 1 the copy failed, 2 decoded, 3 the file ended early
        int valuesFound = 0;

    protected:
        void run() override;

    private:
        bool fetchScreenshot();
        void decodeScreenshot();
    };

    explicit ScreenshotViewer(QWidget* stack);
    ~ScreenshotViewer() override;

    static ScreenshotViewer* live();
    static QString localScreenshotFolder();
    static void importProgressCallback(int percent, const char* text);

    std::unique_ptr<Ui::ScreenshotViewer> ui;
    QString selectedNoxName;
    QString selectedLocalName;
    ImageWidget* imageWidget = nullptr;
    bool busy = false;
    ImportThread* importThread = nullptr;

    static constexpr int CloseWaitMs = 8000;

signals:
    void progressChanged(int percent, QString text);

public slots:
    void listNoxScreenshots();
    void listLocalScreenshots();
    void onNoxItemClicked(QListWidgetItem* item);
    void onLocalItemClicked(QListWidgetItem* item);
    void onImport();
    void onBrowse();
    void importFinished();
    void onProgressSet(int percent, QString text);
    void onCancel();

private:
    std::shared_ptr<std::atomic<bool>> closing = std::make_shared<std::atomic<bool>>(false);
};
