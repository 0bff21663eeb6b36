// The worker that fetches the instrument's own log files behind the main window's progress dialog.
// One instance serves every download of the program run.
#pragma once

#include <QString>
#include <QThread>

class LogDownloader : public QThread {
    Q_OBJECT
public:
    enum Result { NoLogFiles = 1, SavedWithFailures = 2, Saved = 3, Failed = 4 };

    static LogDownloader& instance();

    const char* downloadCommand = "DWNLOG\r";
    QString targetFolder;
    int result = NoLogFiles;

signals:
    void progress_change(int progress);
    void description_change(QString description);

protected:
    void run() override;
};
