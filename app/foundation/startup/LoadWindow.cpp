/*
 * Shows one load window at a time and steers it through the global activeLoadWindow, which the
 * show functions set and closeLoadWindow clears. The constructor lays the form out for its mode
 * and, for the two connection modes, starts the connection through the shared hooks, so these must
 * be set beforehand. In start-up mode a timer drives animate(): it moves the dots until a close is
 * requested, waits out the display time, then emits forceCloseSignal. timerForceClose() answers
 * that signal by closing the window and, if wanted, opening the connecting one.
 */
#include "foundation/LoadWindow.h"

#include "foundation/LoadWindow_InfoWidget.h"
#include "foundation/ProgramEnd.h"
#include "foundation/Progress.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "foundation/VersionTexts.h"
#include "foundation/WindowPlacement.h"
#include "ui_LoadWindow_InfoWidget.h"

#include "kandrel/link.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>
#include <QTimer>

LoadWindow* activeLoadWindow = nullptr;

namespace {

const char* const ProgramVersion = "4.7.19";

// One set for the whole program, made at first use; each hook may be empty, so callers test it
// before calling.
LoadWindow::ConnectionHooks& hooks()
{
    static LoadWindow::ConnectionHooks connectionHooks;
    return connectionHooks;
}

} // namespace

void LoadWindow::setConnectionHooks(ConnectionHooks connectionHooks)
{
    hooks() = std::move(connectionHooks);
}

LoadWindow::LoadWindow(QWidget* parent, int mode, bool noCancel)
    : QDialog(parent)
    , mode_(mode)
{
    ui.setupUi(this);
    centreOnActiveWindow(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    Ui_LoadWindow_InfoWidget* info = ui.widgetInfo->form();
    info->labelVersionInfo->setText(QString::fromLatin1(ProgramVersion));

    ui.widgetInfo->setVisible(mode == Information);
    ui.widgetConnect->setVisible(mode == Connecting || mode == FirmwareReconnect || mode == Busy);
    ui.widgetSplash->setVisible(mode == StartUp);

    switch (mode) {
    case StartUp:
        ui.labelConnectInstrument->hide();
        ui.labelAdditionalInfo->hide();
        ui.tasklist->hide();
        info->kandrelInfo->hide();
        info->ftdiInfo->hide();
        ui.labelInitialize->show();
        // Until beginClose() clears this, a click on the splash does nothing.
        waitingForData_ = true;
        animationTimer_ = new QTimer(this);
        // The close is checked on these ticks too, so it can come up to about 300 ms after it is
        // due.
        animationTimer_->setInterval(300);
        connect(animationTimer_, &QTimer::timeout, this, &LoadWindow::animate);
        connect(this, &LoadWindow::forceCloseSignal, this, &LoadWindow::timerForceClose);
        animationTimer_->start();
        break;
    case Information: {
        ui.widgetSplash->hide();
        ui.labelAdditionalInfo->hide();
        ui.widgetConnect->hide();
        ui.tasklist->hide();
        info->kandrelInfo->show();
        info->ftdiInfo->show();
        info->labelKandrelInfo->setText(deviceLibraryVersionString());
        unsigned driverVersion = 0;
        Zudiruv_GetUSBDriver(&driverVersion);
        info->labelFTDILibInfo->setText(Utils::VersionToString(driverVersion));
        connect(this, &LoadWindow::userForceCloseSignal, this, &LoadWindow::userForceClose);
        break;
    }
    case Connecting:
        connect(ui.buttonCancel, &QToolButton::clicked, this, &LoadWindow::cancelConnectionButtonClicked);
        ui.labelInitialize->hide();
        ui.tasklist->hide();
        ui.labelConnectInstrument->show();
        ui.labelAdditionalInfo->show();
        startProgress();
        // This runs inside the constructor, before showConnectingLoadWindow() has stored the
        // window in activeLoadWindow: a hook that calls closeLoadWindow() or showLoadWindowTask()
        // directly, not later, has no effect.
        if (hooks().start)
            hooks().start(false);
        break;
    case FirmwareReconnect:
        ui.labelInitialize->hide();
        ui.tasklist->hide();
        ui.labelConnectInstrument->setText(tr("Firmware update in progress..."));
        ui.labelConnectInstrument->show();
        ui.labelAdditionalInfo->setText(tr("Please wait up to 10 minutes for the firmware update to take place."));
        ui.labelAdditionalInfo->show();
        ui.buttonCancel->setEnabled(false);
        ui.buttonCancel->hide();
        startProgress();
        if (hooks().start)
            hooks().start(true);
        break;
    case Busy:
        connect(ui.buttonCancel, &QToolButton::clicked, this, &LoadWindow::cancelConnectionButtonClicked);
        ui.labelInitialize->hide();
        ui.labelConnectInstrument->hide();
        ui.labelAdditionalInfo->hide();
        // With both labels hidden, the gap below them is taken away as well.
        ui.spacerBelowConnectText->changeSize(20, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        ui.buttonCancel->setEnabled(true);
        ui.tasklist->show();
        startProgress();
        if (noCancel) {
            ui.buttonCancel->hide();
            ui.progressLine->hide();
        }
        break;
    default:
        break;
    }
}

LoadWindow::~LoadWindow()
{
    // Deleted with its parent window, it must not stay the window that status texts go to.
    if (activeLoadWindow == this)
        activeLoadWindow = nullptr;
    // Null in the other modes, and after animate() has handed the timer to deleteLater().
    if (animationTimer_) {
        animationTimer_->stop();
        delete animationTimer_;
    }
    progress_.reset();
}

void LoadWindow::startProgress()
{
    progress_ = std::make_shared<Progress>(ui.progressLine);
}

// Swaps the splash for the information panel and starts the clock that animate() reads. A second
// call restarts that clock.
void LoadWindow::enterClosingPhase(bool atOnce)
{
    closeAtOnce_ = atOnce;
    closeRequestTime_.start();
    closing_ = true;
    ui.widgetSplash->hide();
    ui.widgetInfo->show();
    raise();
}

void LoadWindow::beginClose(bool atOnce)
{
    waitingForData_ = false;
    enterClosingPhase(atOnce);
}

// closeLoadWindow() must come first: it clears activeLoadWindow, without which
// showConnectingLoadWindow() would return at once. This object is still alive afterwards because
// its deletion is deferred.
void LoadWindow::timerForceClose()
{
    closeLoadWindow();
    const bool connects = hooks().connectsAtStart ? hooks().connectsAtStart()
                                                  : Settings::value(Settings::ConnectOnStartup).toBool();
    if (connects)
        showConnectingLoadWindow();
}

void LoadWindow::userForceClose()
{
    closeLoadWindow();
}

void LoadWindow::cancelConnectionButtonClicked()
{
    if (activeLoadWindow) {
        activeLoadWindow->ui.labelConnectInstrument->setText(QStringLiteral("Canceling connection ..."));
        activeLoadWindow->ui.labelAdditionalInfo->setText(QStringLiteral("Connection process cancelled. Please wait..."));
    }
    // Cancelling waits for the connect thread; the GUI thread keeps serving its warning boxes.
    QThread* canceller = QThread::create([] {
        if (hooks().cancel)
            hooks().cancel();
    });
    // With this window as context the lambda runs on the GUI thread, once the cancel hook has
    // returned. If the window is destroyed earlier, neither the close nor afterCancel happens.
    connect(canceller, &QThread::finished, this, [] {
        closeLoadWindow();
        if (hooks().afterCancel)
            hooks().afterCancel();
    });
    // Tied to the thread object itself, so it is freed even when the window has gone.
    connect(canceller, &QThread::finished, canceller, &QObject::deleteLater);
    canceller->start(QThread::InheritPriority);
}

void LoadWindow::generalCancelButtonClicked()
{
    emit cancelButtonClickedSignal();
}

// Before a close is requested, each tick adds a dot, and a text with three dots loses them all:
// none, one, two, three, none again. Afterwards each tick checks whether the window may go.
void LoadWindow::animate()
{
    if (!activeLoadWindow || mode_ != StartUp)
        return;
    if (!closing_) {
        QString text = ui.labelInitialize->text();
        if (text.count(QLatin1Char('.')) == 3)
            text.remove(QLatin1Char('.'));
        else
            text += QLatin1Char('.');
        ui.labelInitialize->setText(text);
        return;
    }
    if (waitingForData_)
        return;
    // The division drops the fraction: 2999 ms counts as 2 seconds and still waits, 3000 ms counts
    // as 3 and closes. The panel thus stays for at least three seconds unless closeAtOnce_ is set.
    const qint64 wholeSeconds = closeRequestTime_.isValid() ? closeRequestTime_.elapsed() / 1000 : 0;
    if (wholeSeconds <= 2 && !closeAtOnce_)
        return;
    animationTimer_->stop();
    // The timer is still emitting timeout here, so it cannot be deleted directly; the pointer is
    // cleared so that the destructor does not delete it again.
    animationTimer_->deleteLater();
    animationTimer_ = nullptr;
    emit forceCloseSignal();
}

// A click closes the information window. On the start-up window it counts only once the data are
// ready, and then cuts the remaining display time short: the next tick closes it.
void LoadWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (!activeLoadWindow)
        return;
    if (mode_ == Information) {
        event->accept();
        emit userForceCloseSignal();
        return;
    }
    if (mode_ == StartUp) {
        if (waitingForData_)
            return;
        enterClosingPhase(true);
        event->accept();
        return;
    }
    QDialog::mouseReleaseEvent(event);
}

void LoadWindow::keyPressEvent(QKeyEvent* event)
{
    if (!activeLoadWindow)
        return;
    // QDialog would reject the dialog on Escape, ending exec() while the connection is still being
    // made and activeLoadWindow still points here.
    if (mode_ == Connecting && event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The text is dropped when no load window exists; only the busy mode has its task list visible.
void showLoadWindowTask(const QString& text)
{
    if (activeLoadWindow)
        activeLoadWindow->ui.tasklist->showNewTaskInExecution(text);
}

// Blocks in a nested event loop until the window is closed; does nothing when a load window of any
// mode exists.
void showConnectingLoadWindow()
{
    if (activeLoadWindow)
        return;
    activeLoadWindow = new LoadWindow(QApplication::activeWindow(), LoadWindow::Connecting);
    // exec() returns when closeLoadWindow hides the window.
    activeLoadWindow->exec();
}

// Returns the existing window whatever its mode, and then noCancel has no effect. A new one is
// returned without being shown, which is left to the caller.
LoadWindow* showBusyLoadWindow(bool noCancel)
{
    if (activeLoadWindow)
        return activeLoadWindow;
    activeLoadWindow = new LoadWindow(QApplication::activeWindow(), LoadWindow::Busy, noCancel);
    // The constructor wired Cancel to cancelling the instrument connection; here it must just emit
    // cancelButtonClickedSignal, for whoever runs the busy work.
    QObject::disconnect(activeLoadWindow->ui.buttonCancel, &QToolButton::clicked, activeLoadWindow,
                        &LoadWindow::cancelConnectionButtonClicked);
    QObject::connect(activeLoadWindow->ui.buttonCancel, &QToolButton::clicked, activeLoadWindow,
                     &LoadWindow::generalCancelButtonClicked);
    return activeLoadWindow;
}

void beginLoadWindowClose(bool atOnce)
{
    if (activeLoadWindow && activeLoadWindow->mode() == LoadWindow::StartUp)
        activeLoadWindow->beginClose(atOnce);
}

void closeLoadWindow()
{
    if (!activeLoadWindow)
        return;
    LoadWindow* window = activeLoadWindow;
    // Cleared before hiding, so code that runs from then on may open a new load window; the old
    // one's destructor then finds another pointer and leaves it alone.
    activeLoadWindow = nullptr;
    window->hide();
    // Not deleted at once: the window may be inside its own exec() or signal right now.
    window->deleteLater();
}

namespace {

// The start-up window, unless a load window is shown already.
void showStartUpLoadWindow(bool activate)
{
    if (activeLoadWindow)
        return;
    activeLoadWindow = new LoadWindow(nullptr, LoadWindow::StartUp);
    // Shown over a main window that has the focus, it leaves the focus there: a main window that
    // loses it closes the start-up window at once.
    activeLoadWindow->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    activeLoadWindow->show();
}

} // namespace

namespace {

// The start-up window comes when the main window has not come `delayMs` from now, unless the
// program is ending. It never comes over a box: that box (a command line's failure) would be left
// behind a modal window nobody can answer; it comes once the box is answered.
void showStartUpLoadWindowUnlessShown(QWidget* mainWindow, int delayMs)
{
    // The main window is the context, so the timer lapses if that window is destroyed. While a box
    // is open, the full delay is started anew each time.
    QTimer::singleShot(delayMs, mainWindow, [mainWindow, delayMs] {
        if (mainWindow->isVisible() || ProgramEnd::decided())
            return;
        if (QApplication::activeModalWidget())
            showStartUpLoadWindowUnlessShown(mainWindow, delayMs);
        else
            showStartUpLoadWindow(true);
    });
}

} // namespace

// Call this before `loading` finishes: the closing part hangs on its finished signal, which is not
// repeated for a late connection.
void showStartUpLoadWindowWhileLoading(QWidget* mainWindow, QThread* loading, int delayMs)
{
    showStartUpLoadWindowUnlessShown(mainWindow, delayMs);
    QObject::connect(loading, &QThread::finished, mainWindow, [mainWindow] {
        // A run that ends without its window (a command-line job that cannot start) keeps what it has.
        if (!mainWindow->isVisible() || (activeLoadWindow && activeLoadWindow->closing()))
            return;
        // Keeps a load window that is already open; the close request after it affects one in
        // start-up mode only.
        showStartUpLoadWindow(false);
        beginLoadWindowClose(false);
    });
}
