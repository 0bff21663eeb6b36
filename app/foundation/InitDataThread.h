// The one-shot start-up thread: builds the data the main window needs while the load window shows.
#pragma once

#include <QThread>

class QMainWindow;

class InitDataThread : public QThread {
    Q_OBJECT
public:
    explicit InitDataThread(QMainWindow* mainWindow);

protected:
    void run() override;

private:
    QMainWindow* mainWindow_;
};
