// The small frameless wait window in front of a folder copy: the data folder moved to the place the
// user chose, or the saved data restored beside the program. The copy runs in a worker of the global
// thread pool; the window holds its caller in a modal loop until the worker reports, then tells the
// user what could not be copied.
#pragma once

#include "ui_CopyWindowForm.h"

#include <QDialog>
#include <QString>

#include <future>
#include <memory>

class Progress;

class CopyWindow : public QDialog {
    Q_OBJECT
public:
    CopyWindow(QWidget* parent, const QString& sourceFolder, const QString& targetFolder, bool moveFiles,
               bool removeBackups);
    // Waits for a worker that has not reported yet: it emits on this window.
    ~CopyWindow() override;

    // Copies in the worker and runs the window until the worker has reported.
    int runCopy();
    // What the worker reported; false before it has.
    bool dirCopied() const { return dirCopied_; }
    bool binFilesRemoved() const { return binFilesRemoved_; }

    // The copy itself, in the worker; each failure is a line in the error log.
    static bool transferFolder(const QString& source, const QString& target, bool move);
    static bool copyFolderTree(const QString& source, const QString& target);
    static bool removeFolderContents(const QString& folder);
    static bool removeMeasurementBackups(const QString& folder);

    Ui_CopyWindowForm ui;

signals:
    void copyFinished(bool dirCopied, bool binFilesRemoved);

public slots:
    void closeWindow(bool dirCopied, bool binFilesRemoved);
    // Escape and the window's close are not a cancel: the copy has no cancel, and its report is
    // what the user must see.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void copyTask(const QString& source, const QString& target, bool move, bool removeBackups);

    QString sourceFolder;
    QString targetFolder;
    bool moveFiles;
    bool removeBackups;
    std::shared_ptr<Progress> progress;
    std::future<void> worker;
    bool reported = false;
    bool dirCopied_ = false;
    bool binFilesRemoved_ = false;
};

// True when one folder lies inside the other or both are the same (canonical paths compared, so
// links, ".." and "." do not hide it). Copying such a pair would copy a folder into itself.
bool foldersNest(const QString& first, const QString& second);
