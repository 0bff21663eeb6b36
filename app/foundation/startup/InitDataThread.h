// The one-shot start-up thread: builds the data the main window needs while the load window shows
// (the colour transforms are built on first use instead).
#pragma once

#include <QThread>

#include <functional>

class InitDataThread : public QThread {
    Q_OBJECT
public:
    // prepareMainWindow runs in the thread (the main window's own start-up work, which this layer
    // does not know).
    explicit InitDataThread(std::function<void()> prepareMainWindow);

protected:
    void run() override;

private:
    std::function<void()> prepareMainWindow_;
};
