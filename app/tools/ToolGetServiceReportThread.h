// The worker that has the instrument test itself into a service report (up to 20 minutes). It
// holds the instrument for its run, so the status poll keeps off the link.
#pragma once

#include <QByteArray>
#include <QList>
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
    // linkLost: the run ended on a lost link to the instrument (a communication error).
    void serviceReportCreated(int result, QString filename, bool linkLost);
    void displayZudiruvWarning(const char* warningStr, char** args);

public slots:
    void cancel();

protected:
    void run() override;

private:
    // A warning of the library, copied: shown after a report that completed; after a failed one the
    // page tells the user once in its own words and the warnings go to the log.
    struct Warning {
        QByteArray text;
        QList<QByteArray> arguments;
    };
    void relayHeldWarnings();

    QString filePath;
    int mode;
    QList<Warning> heldWarnings;
};
