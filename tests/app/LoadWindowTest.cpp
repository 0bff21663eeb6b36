// The load window's modes, its closing rules and the task list, the worker base's warning relay
// and the application-wide key and mouse listener.
#include "TestHome.h"

#include "foundation/GSpinningWheel.h"
#include "foundation/GThread.h"
#include "foundation/ImagePreview.h"
#include "foundation/LoadWindow.h"
#include "foundation/ProgramEnd.h"
#include "foundation/Progress.h"
#include "foundation/Settings.h"
#include "foundation/TasklistModel.h"
#include "mainwindow/GlobalEventListener.h"

#include "kandrel/errors.h"
#include "kandrel/target.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace {

void release(QWidget* window)
{
    QMouseEvent click(QEvent::MouseButtonRelease, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(window, &click);
}

class LoadWindowTest : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        Settings::setValue(Settings::ConnectOnStartup, false);
        LoadWindow::setConnectionHooks({[this](bool retry) { starts.push_back(retry); }, {}, {}});
    }
    void TearDown() override
    {
        closeLoadWindow();
        QCoreApplication::processEvents();
        LoadWindow::setConnectionHooks({});
    }
    std::vector<bool> starts;
};

} // namespace

TEST_F(LoadWindowTest, StartUpWindowWaitsForDataThenKeepsItsMinimumTime)
{
    activeLoadWindow = new LoadWindow(nullptr, LoadWindow::StartUp);
    LoadWindow* window = activeLoadWindow;
    window->show();
    release(window); // ignored while the data are prepared
    EXPECT_FALSE(window->closing());
    EXPECT_TRUE(window->ui.widgetSplash->isVisible());

    QElapsedTimer shown;
    shown.start();
    beginLoadWindowClose(false);
    EXPECT_TRUE(window->closing());
    EXPECT_TRUE(window->ui.widgetInfo->isVisible());
    EXPECT_FALSE(window->ui.widgetSplash->isVisible());
    ASSERT_TRUE(waitFor([] { return activeLoadWindow == nullptr; }, 20000));
    EXPECT_GE(shown.elapsed(), 3000);
    // It closes at a tick soon after the minimum, not after a second minimum; a loaded machine only
    // delays the tick.
    EXPECT_LT(shown.elapsed(), 6000);
    EXPECT_EQ(activeLoadWindow, nullptr) << "no connecting window with Connect_on_startup off";
}

// The start-up window shows before the main window only while the data really load; after the main
// window appears it shows the program information for its minimum time either way.
TEST_F(LoadWindowTest, TheStartUpWindowShowsOnlyWhileTheDataLoadLongerThanTheDelay)
{
    const struct {
        bool dataReadyAtOnce;
        int delayMs;
    } cases[] = {{true, 10000}, {false, 50}};
    for (const auto& c : cases) {
        QWidget mainWindow;
        QSemaphore dataReady(c.dataReadyAtOnce ? 1 : 0);
        std::unique_ptr<QThread> loading(QThread::create([&dataReady] { dataReady.acquire(); }));
        bool shownBeforeMainWindow = false;
        QObject::connect(loading.get(), &QThread::finished, &mainWindow, [&] {
            shownBeforeMainWindow = activeLoadWindow != nullptr;
            mainWindow.show();
        });
        showStartUpLoadWindowWhileLoading(&mainWindow, loading.get(), c.delayMs);
        loading->start();
        if (!c.dataReadyAtOnce) {
            ASSERT_TRUE(waitFor([] { return activeLoadWindow != nullptr; }, 20000));
            EXPECT_EQ(activeLoadWindow->mode(), LoadWindow::StartUp);
            EXPECT_TRUE(activeLoadWindow->waitingForData());
            EXPECT_TRUE(activeLoadWindow->ui.widgetSplash->isVisible());
            EXPECT_FALSE(mainWindow.isVisible());
            dataReady.release();
        }
        ASSERT_TRUE(waitFor([&] { return mainWindow.isVisible() && activeLoadWindow && activeLoadWindow->closing(); }, 20000))
            << c.dataReadyAtOnce;
        EXPECT_EQ(shownBeforeMainWindow, !c.dataReadyAtOnce);
        EXPECT_EQ(activeLoadWindow->mode(), LoadWindow::StartUp);
        EXPECT_TRUE(activeLoadWindow->isVisible());
        // Made over the main window, it leaves the focus there (losing it would close the window).
        EXPECT_EQ(activeLoadWindow->testAttribute(Qt::WA_ShowWithoutActivating), c.dataReadyAtOnce);
        EXPECT_TRUE(activeLoadWindow->ui.widgetInfo->isVisible());
        EXPECT_FALSE(activeLoadWindow->ui.widgetSplash->isVisible());
        loading->wait();
        closeLoadWindow();
        QCoreApplication::processEvents();
    }
}

// A box open when the start-up window is due (a command line's failure) stays in front and
// answerable: the window comes once the box is answered, and never once the program's end is decided.
TEST_F(LoadWindowTest, TheStartUpWindowNeverComesOverABoxNorAfterTheEnd)
{
    constexpr int DelayMs = 20;
    QWidget mainWindow;
    QSemaphore dataReady(0);
    std::unique_ptr<QThread> loading(QThread::create([&dataReady] { dataReady.acquire(); }));
    showStartUpLoadWindowWhileLoading(&mainWindow, loading.get(), DelayMs);
    loading->start();
    QMessageBox box(QMessageBox::Warning, "Tessora", "The job passed as parameter has an invalid format.",
                    QMessageBox::Close);
    bool cameOverTheBox = true;
    // Due after the start-up window's time, it fires after that window's timer: timers keep their order.
    QTimer::singleShot(3 * DelayMs, &box, [&] {
        cameOverTheBox = activeLoadWindow != nullptr;
        box.button(QMessageBox::Close)->click();
    });
    box.exec();
    EXPECT_FALSE(cameOverTheBox);
    EXPECT_TRUE(waitFor([] { return activeLoadWindow != nullptr; }, 20000)) << "it comes once the box is answered";
    closeLoadWindow();

    QWidget ended;
    showStartUpLoadWindowWhileLoading(&ended, loading.get(), DelayMs);
    ProgramEnd::end(1);
    std::optional<bool> cameAfterTheEnd;
    QTimer::singleShot(3 * DelayMs, [&] { cameAfterTheEnd = activeLoadWindow != nullptr; });
    ASSERT_TRUE(waitFor([&] { return cameAfterTheEnd.has_value(); }, 20000));
    EXPECT_FALSE(*cameAfterTheEnd);
    EXPECT_EQ(ProgramEnd::runMainLoop(), 1);
    dataReady.release();
    loading->wait();
}

TEST_F(LoadWindowTest, AClickAfterTheDataAreReadyClosesAtTheNextTick)
{
    activeLoadWindow = new LoadWindow(nullptr, LoadWindow::StartUp);
    activeLoadWindow->show();
    beginLoadWindowClose(false);
    QElapsedTimer clicked;
    clicked.start();
    release(activeLoadWindow);
    ASSERT_TRUE(waitFor([] { return activeLoadWindow == nullptr; }, 20000));
    // The next tick comes 0.3 s later; without the click the window would keep its 3 s minimum.
    EXPECT_LT(clicked.elapsed(), 2500);
}

// The main window says whether the program connects once the start-up window closes: a command-line
// run does whatever Connect_on_startup says (off in this fixture), and the connecting window starts the
// connection; a program that does not leaves the start-up window's close at that.
TEST_F(LoadWindowTest, TheStartUpWindowsCloseConnectsWhereTheMainWindowSaysSo)
{
    for (const bool connects : {true, false}) {
        SCOPED_TRACE(connects);
        starts.clear();
        LoadWindow::setConnectionHooks({[this](bool retry) { starts.push_back(retry); }, {}, {}, [connects] { return connects; }});
        activeLoadWindow = new LoadWindow(nullptr, LoadWindow::StartUp);
        activeLoadWindow->show();
        // The connecting window's own loop ends with the connection's end: here, once it has started.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [this] {
            if (!starts.empty() && activeLoadWindow && activeLoadWindow->mode() == LoadWindow::Connecting)
                closeLoadWindow();
        });
        closer.start(50);
        beginLoadWindowClose(true);
        ASSERT_TRUE(waitFor([&] { return activeLoadWindow == nullptr && (!connects || !starts.empty()); }, 20000));
        EXPECT_EQ(starts, connects ? std::vector<bool>{false} : std::vector<bool>{});
    }
}

TEST_F(LoadWindowTest, ConnectingWindowStartsTheConnectionAndIgnoresEscape)
{
    activeLoadWindow = new LoadWindow(nullptr, LoadWindow::Connecting);
    LoadWindow* window = activeLoadWindow;
    ASSERT_EQ(starts, std::vector<bool>{false});
    window->show();
    EXPECT_TRUE(window->ui.widgetConnect->isVisible());
    EXPECT_EQ(window->ui.labelConnectInstrument->text(), "Searching instrument ...");
    EXPECT_NE(window->findChild<Progress*>(), nullptr);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(activeLoadWindow, window);
    // Another open request leaves the open window alone.
    showConnectingLoadWindow();
    EXPECT_EQ(activeLoadWindow, window);
    EXPECT_EQ(starts.size(), 1u);
    // The bar sweeps across the frame.
    auto* progress = window->findChild<Progress*>();
    const qreal start = progress->barX();
    EXPECT_TRUE(waitFor([&] { return progress->barX() > start + 200; }, 20000));
    window->grab().save(QStringLiteral(TESSORA_BINARY_DIR "/tests/app/load-window-connecting.png"));
}

TEST_F(LoadWindowTest, BusyWindowWithoutCancelAndItsTasks)
{
    LoadWindow* busy = showBusyLoadWindow(true);
    ASSERT_NE(busy, nullptr);
    busy->show();
    EXPECT_FALSE(busy->ui.buttonCancel->isVisible());
    EXPECT_FALSE(busy->ui.progressLine->isVisible());
    EXPECT_EQ(showBusyLoadWindow(false), busy);
    EXPECT_FALSE(busy->ui.buttonCancel->isVisible());
    for (const char* task : {"Moving table", "Measuring row 1", "Measuring row 2"})
        showLoadWindowTask(task);
    TasklistModel* tasks = busy->ui.tasklist->tasks();
    ASSERT_EQ(tasks->rowCount(), 3);
    EXPECT_EQ(tasks->data(tasks->index(2, 0)).toString(), ">");
    EXPECT_EQ(tasks->data(tasks->index(1, 0)).toString(), "");
    busy->grab().save(QStringLiteral(TESSORA_BINARY_DIR "/tests/app/load-window-busy.png"));

    closeLoadWindow();
    EXPECT_EQ(activeLoadWindow, nullptr);
    showLoadWindowTask("dropped"); // no window: nothing happens
    LoadWindow* withCancel = showBusyLoadWindow(false);
    int cancelled = 0;
    QObject::connect(withCancel, &LoadWindow::cancelButtonClickedSignal, [&cancelled] { ++cancelled; });
    withCancel->ui.buttonCancel->click();
    EXPECT_EQ(cancelled, 1);
}

// A load window goes with the window it was opened over; what later reports a status finds none.
TEST_F(LoadWindowTest, AWindowDeletedWithItsParentIsNoLongerTheActiveOne)
{
    auto* over = new QWidget;
    activeLoadWindow = new LoadWindow(over, LoadWindow::Busy);
    activeLoadWindow->show();
    delete over;
    ASSERT_EQ(activeLoadWindow, nullptr);
    showLoadWindowTask("after the window went");
    closeLoadWindow();
}

TEST_F(LoadWindowTest, InformationPanelShowsTheVersionsAndClosesOnAClick)
{
    activeLoadWindow = new LoadWindow(nullptr, LoadWindow::Information);
    LoadWindow* window = activeLoadWindow;
    window->show();
    EXPECT_TRUE(window->ui.widgetInfo->isVisible());
    EXPECT_FALSE(window->ui.widgetConnect->isVisible());
    window->grab().save(QStringLiteral(TESSORA_BINARY_DIR "/tests/app/load-window-information.png"));
    release(window);
    EXPECT_EQ(activeLoadWindow, nullptr);
}

namespace {

// A worker that makes the device library report an error while its relay is installed.
class FailingWorker : public GThread {
public:
    void run() override
    {
        Zudiruv_SetWarningBoxHandler(&GThread::warningBoxCallback, this);
        auto target = std::make_unique<ZudiruvTarget>();
        Zudiruv_InitTarget(target.get());
        Zudiruv_ParseFile(target.get(), "/nonexistent/folder/job.txt");
        resumed = true;
        Zudiruv_SetWarningBoxHandler(nullptr, nullptr);
        Zudiruv_FreeTarget(target.get());
    }
    std::atomic<bool> resumed{false};
};

} // namespace

TEST_F(LoadWindowTest, AWorkersWarningWaitsForTheGuiAndTheWorkerResumesAfterIt)
{
    Zudiruv_SetErrorHandler(nullptr); // while the program's handler is installed nothing reaches the relay
    FailingWorker worker;
    QString shown;
    bool resumedWhileShown = true;
    QObject::connect(&worker, &GThread::displayZudiruvWarning, qApp,
                     [&](const char* text, char**) {
                         shown = QString::fromLocal8Bit(text);
                         resumedWhileShown = worker.resumed;
                     },
                     Qt::BlockingQueuedConnection);
    worker.start();
    ASSERT_TRUE(waitFor([&] { return worker.isFinished(); }, 10000));
    EXPECT_TRUE(shown.contains("Unable to open file")) << shown.toStdString();
    EXPECT_FALSE(resumedWhileShown);
    EXPECT_TRUE(worker.resumed);
}

TEST_F(LoadWindowTest, TheListenerReportsArrowsAndReturnAndMouseButNothingElse)
{
    GlobalEventListener listener;
    QObject first;
    QObject other;
    std::vector<std::tuple<int, bool>> keys;
    std::vector<QEvent::Type> mouse;
    QObject::connect(&listener, &GlobalEventListener::keyboardKeyPress,
                     [&keys](QObject*, int key, bool released) { keys.emplace_back(key, released); });
    QObject::connect(&listener, &GlobalEventListener::applicationEvent,
                     [&mouse](QObject*, QEvent::Type type) { mouse.push_back(type); });
    auto key = [&](QEvent::Type type, int code, bool autoRepeat = false, QObject* target = nullptr) {
        QKeyEvent event(type, code, Qt::NoModifier, QString(), autoRepeat);
        return listener.eventFilter(target ? target : &first, &event);
    };
    EXPECT_FALSE(key(QEvent::KeyPress, Qt::Key_Down));
    EXPECT_FALSE(key(QEvent::KeyRelease, Qt::Key_Down, true)); // auto-repeated: still pressed
    EXPECT_FALSE(key(QEvent::KeyRelease, Qt::Key_Up));         // another key: reported as a press
    EXPECT_FALSE(key(QEvent::KeyRelease, Qt::Key_Up));         // now Up is the pressed key
    key(QEvent::KeyPress, Qt::Key_Return);
    key(QEvent::KeyPress, Qt::Key_A);
    key(QEvent::KeyPress, Qt::Key_Left, false, &other); // only the first target's keys count
    const std::vector<std::tuple<int, bool>> expected{{2, false}, {2, false}, {1, false}, {1, true},
                                                      {int(Qt::Key_Return), false}};
    EXPECT_EQ(keys, expected);

    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease,
                              QEvent::MouseMove}) {
        QMouseEvent event(type, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        EXPECT_FALSE(listener.eventFilter(&first, &event));
    }
    EXPECT_EQ(mouse, (std::vector<QEvent::Type>{QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseMove}));
}

TEST_F(LoadWindowTest, SharedWidgetsSweepSpinAndPreview)
{
    QWidget holder;
    auto* area = new QWidget(&holder);
    area->setGeometry(0, 0, 500, 20);
    Progress progress(area);
    EXPECT_EQ(progress.barWidth(), 100);
    // From fully hidden on the left to fully hidden on the right: 60 steps of 10 pixels.
    int ticks = 0;
    while (progress.barX() > -100 && ticks < 200) {
        progress.animate();
        ++ticks;
    }
    progress.animate(); // the turn: the bar stands still for one tick
    EXPECT_EQ(progress.barX(), -100);
    int crossing = 0;
    while (progress.barX() < 500 && crossing < 200) {
        progress.animate();
        ++crossing;
    }
    EXPECT_EQ(crossing, 60);

    GSpinningWheel wheel(QStringLiteral(":/General/Images/logo.png"), &holder);
    wheel.Hide();
    EXPECT_FALSE(wheel.spinning());
    wheel.Show();
    wheel.Show();
    EXPECT_TRUE(wheel.spinning());
    wheel.Hide();
    EXPECT_FALSE(wheel.spinning());

    ImagePreview missing(QStringLiteral("/nonexistent/picture.jpg"));
    EXPECT_TRUE(missing.pixmap().isNull());
    EXPECT_EQ(missing.size(), QSize(64, 64));
}
