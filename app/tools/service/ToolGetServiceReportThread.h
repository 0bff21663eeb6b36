// The worker that has the instrument test itself into a service report (up to 20 minutes). It
// holds the instrument for its run, so the status poll keeps off the link.
#pragma once

#include <QString>
#include <QThread>

class ToolGetServiceReportThread : public QThread {
    Q_OBJECT
public:
    // mode 0: full report; 1: without the sensing unit's extended data.
    ToolGetServiceReportThread(QString filePath, int mode);
    ~ToolGetServiceReportThread() override;

    // The device library's warning-box handler; context is the thread that installed it.
    static int warningCallback(const char* text, const char** arguments, void* context);

signals:
    void serviceReportCreated(int result, QString filename);
    void displayZudiruvWarning(const char* warningStr, char** args);

public slots:
    void cancel();

protected:
    void run() override;

private:
    QString filePath;
    int mode;
};
