// The one small frameless window in front of everything while the program cannot take input:
// the start-up splash (mode 0), the program information (1), connecting to the instrument (2),
// reconnecting after a firmware update (3) and the busy screen with a task list (4). At most one
// exists; every part of the program reaches it through activeLoadWindow and the functions below.
#pragma once

#include "ui_LoadWindowForm.h"

#include <QDialog>
#include <QElapsedTimer>

#include <functional>
#include <memory>

class Progress;
class QThread;
class QTimer;

class LoadWindow : public QDialog {
    Q_OBJECT
public:
    enum Mode { StartUp = 0, Information = 1, Connecting = 2, FirmwareReconnect = 3, Busy = 4 };

    LoadWindow(QWidget* parent, int mode, bool noCancel = false);
    ~LoadWindow() override;

    // The instrument connection lives above this layer; the main window hands in how to start it
    // (with the retry flag), how to cancel it (called off the GUI thread), what follows a cancel, and
    // whether the program connects once the start-up window has closed (without it: the setting
    // "Connect_on_startup").
    struct ConnectionHooks {
        std::function<void(bool retryUntilTimeout)> start;
        std::function<void()> cancel;
        std::function<void()> afterCancel;
        std::function<bool()> connectsAtStart;
    };
    static void setConnectionHooks(ConnectionHooks hooks);

    int mode() const { return mode_; }
    // Start-up mode: the data are ready; show the information panel and close after the minimum
    // display time, or at the next tick with atOnce.
    void beginClose(bool atOnce);
    bool closing() const { return closing_; }
    bool waitingForData() const { return waitingForData_; }

    Ui_LoadWindowForm ui;

signals:
    void cancelButtonClickedSignal();
    void forceCloseSignal();
    void userForceCloseSignal();

public slots:
    void timerForceClose();
    void userForceClose();
    void cancelConnectionButtonClicked();
    void generalCancelButtonClicked();
    void animate();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void enterClosingPhase(bool atOnce);
    void startProgress();

    QTimer* animationTimer_ = nullptr;
    int mode_;
    std::shared_ptr<Progress> progress_;
    bool closing_ = false;
    bool closeAtOnce_ = false;
    bool waitingForData_ = false;
    QElapsedTimer closeRequestTime_; // monotonic: a close request across midnight still waits
};

extern LoadWindow* activeLoadWindow;

void showLoadWindowTask(const QString& text);
void showConnectingLoadWindow();
LoadWindow* showBusyLoadWindow(bool noCancel);
void beginLoadWindowClose(bool atOnce);
void closeLoadWindow();
// The start-up window shows only while something really loads: when `mainWindow` is still not
// shown `delayMs` after this call (the event loop running, `loading` not finished). When `loading`
// finishes and the main window is shown, the start-up window (made then if it was not shown) shows
// the program information for its minimum time, as after every start.
void showStartUpLoadWindowWhileLoading(QWidget* mainWindow, QThread* loading, int delayMs);
