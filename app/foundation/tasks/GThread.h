// Base of the worker threads that drive the instrument. While a worker runs, the device library's
// warning boxes reach the GUI through displayZudiruvWarning, which the starter connects to the
// main window with a blocking queued connection: the worker waits until the user closed the box.
// A running worker also counts as a use of the instrument, so the status poll leaves the link alone.
#pragma once

#include <QThread>

class GThread : public QThread {
    Q_OBJECT
public:
    explicit GThread(QObject* parent = nullptr);
    // Asks the event loop to quit and waits for run() to return.
    ~GThread() override;

    // The device library's warning-box handler; context is the GThread that installed it.
    static int warningBoxCallback(const char* text, const char** arguments, void* context);

signals:
    void displayZudiruvWarning(const char* text, char** arguments);
};
