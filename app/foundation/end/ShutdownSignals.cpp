#include "foundation/ShutdownSignals.h"

#include "foundation/ProgramEnd.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int SignalPipe[2] = {-1, -1};
std::atomic<bool> Requested{false};
std::atomic<int> LastSignal{0};
std::function<void(int)> Handler;

void onSignal(int signal)
{
    LastSignal = signal;
    Requested = true;
    // The byte is the signal's number (all of them fit), so the handler can name it.
    const char byte = static_cast<char>(signal);
    // Only async-signal-safe work here: the event loop reads the byte.
    [[maybe_unused]] ssize_t written = ::write(SignalPipe[1], &byte, 1);
}

} // namespace

void catchTerminationSignals()
{
    if (SignalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, SignalPipe) != 0)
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
        [[maybe_unused]] ssize_t got = ::read(SignalPipe[0], &byte, 1);
        notifier->setEnabled(false);
        // The handler may run in the loop of an open dialog: ending every loop closes it, and
        // the code that waited for its answer sees terminationRequested().
        if (Handler)
            Handler(static_cast<unsigned char>(byte));
        else
            ProgramEnd::end(0);
    });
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
