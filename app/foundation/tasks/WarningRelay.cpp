/*
 * Lets a worker show a warning in the receiver's thread and wait for the box. The relay copies the
 * texts, queues the box on the receiver and polls a semaphore, which is released when the queued
 * call is destroyed, whether it ran or not. The owner's give-up flag or the process-wide end flag
 * cuts the wait short, and the warning then goes to the log.
 */
#include "foundation/WarningRelay.h"

#include "foundation/Logs.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QPointer>
#include <QSemaphore>

#include <mutex>
#include <vector>

namespace WarningRelay {

namespace {

std::atomic<bool> programEnds{false};

// Released when the queued box has run, and also when its call is dropped unrun (receiver gone).
struct Shown {
    QSemaphore done;
};
// Held by the queued call alone once the worker drops its own reference; sharing Shown keeps the
// semaphore alive if the worker has already left.
class ReleaseWhenGone {
public:
    explicit ReleaseWhenGone(std::shared_ptr<Shown> shown) : shown_(std::move(shown)) {}
    ~ReleaseWhenGone() { shown_->done.release(); }
    ReleaseWhenGone(const ReleaseWhenGone&) = delete;
    ReleaseWhenGone& operator=(const ReleaseWhenGone&) = delete;

private:
    std::shared_ptr<Shown> shown_;
};

// The warning's texts belong to the device library until the handler returns: the box gets copies,
// which stay valid however long its call waits in the queue.
struct WarningCopy {
    QByteArray text;
    std::vector<QByteArray> arguments;
    std::vector<char*> pointers;

    WarningCopy(const char* warning, char** given)
        : text(warning ? warning : "")
    {
        for (char** argument = given; argument && *argument; ++argument)
            arguments.emplace_back(*argument);
        for (QByteArray& argument : arguments)
            pointers.push_back(argument.data());
        // The closing null keeps the form of the given array, which readers such as warningText
        // walk until null. The pointers lead into `arguments` and last only as long as this
        // object.
        pointers.push_back(nullptr);
    }
};

void logOnly(const char* text)
{
    writeErrorLog(oneLogLine(QString::fromLocal8Bit(text ? text : "")));
}

void endWithTheEventLoop()
{
    static std::once_flag connected;
    if (QCoreApplication* app = QCoreApplication::instance())
        std::call_once(connected, [app] { QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { endAll(); }); });
}

} // namespace

Box waitingRelay(QObject* receiver, Box box, GiveUp givenUp)
{
    if (!givenUp)
        givenUp = std::make_shared<std::atomic<bool>>(false);
    endWithTheEventLoop();
    QPointer<QObject> guarded(receiver);
    return [guarded, box = std::move(box), givenUp](const char* text, char** arguments) {
        const auto waitNoMore = [givenUp] { return *givenUp || programEnds; };
        QObject* target = guarded.data();
        if (!target || !box || waitNoMore()) {
            logOnly(text);
            return;
        }
        const auto shown = std::make_shared<Shown>();
        auto release = std::make_shared<ReleaseWhenGone>(shown);
        auto warning = std::make_shared<WarningCopy>(text, arguments);
        QMetaObject::invokeMethod(target, [release, box, warning, waitNoMore] {
            // Queued: by now the worker may have stopped waiting.
            if (!waitNoMore())
                box(warning->text.constData(), warning->pointers.data());
        }, Qt::QueuedConnection);
        // Leaves the queued call as the last holder. With this reference kept, the semaphore would
        // not be released and the worker would wait until a give-up.
        release.reset();
        constexpr int PollMs = 50;
        // Setting a flag wakes nobody, so the wait is cut into 50 ms pieces and the flags are read
        // between them.
        while (!shown->done.tryAcquire(1, PollMs)) {
            if (waitNoMore()) {
                logOnly(text);
                return;
            }
        }
    };
}

Box slotBox(QObject* receiver)
{
    if (!receiver)
        return {};
    const int index = receiver->metaObject()->indexOfSlot("displayZudiruvWarningBox(const char*,char**)");
    // An empty box makes waitingRelay log the warning without queuing anything.
    if (index < 0)
        return {};
    const QMetaMethod slot = receiver->metaObject()->method(index);
    QPointer<QObject> guarded(receiver);
    return [guarded, slot](const char* text, char** arguments) {
        if (guarded)
            slot.invoke(guarded.data(), Qt::DirectConnection, Q_ARG(const char*, text), Q_ARG(char**, arguments));
    };
}

QString warningText(const char* text, char** arguments)
{
    QString shown = QCoreApplication::translate("Tessora", text ? text : "");
    // "%s of %s" with "3" and "8" becomes "3 of %s", then "3 of 8". Surplus arguments are dropped,
    // and a "%s" without an argument stays.
    for (char** argument = arguments; argument && *argument; ++argument) {
        const qsizetype at = shown.indexOf(QLatin1String("%s"));
        if (at >= 0)
            shown.replace(at, 2, QString::fromLocal8Bit(*argument));
    }
    return shown;
}

void endAll() { programEnds = true; }
// Clears only the process-wide flag; a relay whose givenUp is true stays given up.
void reopen() { programEnds = false; }
bool ended() { return programEnds; }

} // namespace WarningRelay
