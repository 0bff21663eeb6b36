#include "foundation/ShutdownSignals.h"

#include "foundation/ProgramEnd.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <utility>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int SignalPipe[2] = {-1, -1};
std::atomic<bool> Requested{false};
std::atomic<int> LastSignal{0};
// A byte waits in the pair: one is enough to wake the event loop, and the loop reads only one.
std::atomic<bool> BytePending{false};
std::function<void(int)> Handler;
// GUI thread only: the holds alive and the signal that came while one was.
int Holds = 0;
int HeldSignal = 0;

void onSignal(int signal)
{
    // Only async-signal-safe work here, and none that can block: a burst of signals (a script
    // that keeps sending them) would otherwise fill the pair and stop the thread it lands on.
    const int savedErrno = errno;
    LastSignal = signal;
    Requested = true;
    if (!BytePending.exchange(true)) {
        // The byte is the signal's number (all of them fit), so the handler can name it.
        const char byte = static_cast<char>(signal);
        [[maybe_unused]] ssize_t written = ::write(SignalPipe[1], &byte, 1);
    }
    errno = savedErrno;
}

void runHandler(int signal)
{
    if (Handler)
        Handler(signal);
    else
        ProgramEnd::end(0);
}

} // namespace

void catchTerminationSignals()
{
    if (SignalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, SignalPipe) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

void quitOnTerminationSignals()
{
    static QSocketNotifier* notifier = nullptr;
    catchTerminationSignals();
    if (notifier || SignalPipe[0] < 0)
        return;
    // A signal caught before the event loop waits in the pair as a byte and is read by the loop.
    notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char byte = 0;
        const ssize_t got = ::read(SignalPipe[0], &byte, 1);
        BytePending = false;
        notifier->setEnabled(false);
        const int signal = got == 1 ? static_cast<unsigned char>(byte) : LastSignal.load();
        // Work in hand that must not be cut (a save) runs the handler when it is done; a box it
        // has open closes all the same, and no loop it starts later waits.
        if (Holds > 0) {
            HeldSignal = signal;
            QCoreApplication::exit(0);
            return;
        }
        // The handler may run in the loop of an open dialog: ending every loop closes it, and
        // the code that waited for its answer sees terminationRequested().
        runHandler(signal);
    });
}

TerminationHold::TerminationHold()
{
    ++Holds;
}

TerminationHold::~TerminationHold()
{
    if (--Holds == 0 && HeldSignal != 0)
        runHandler(std::exchange(HeldSignal, 0));
}

void setTerminationHandler(std::function<void(int signal)> handler)
{
    Handler = std::move(handler);
}

bool terminationRequested()
{
    return Requested;
}

int terminationSignal()
{
    return LastSignal;
}
