#include "foundation/GThread.h"

#include "foundation/InstrumentUse.h"
#include "foundation/Logs.h"

#include <QCoreApplication>

GThread::GThread(QObject* parent)
    : QThread(parent)
{
    // Both signals come from the worker's own thread, around run(). The link is free before the
    // owner hears of the end, so that the owner may test it.
    connect(this, &QThread::started, this, [this] {
        InstrumentUse::begin();
        if (waitsForPerson_)
            return;
        InstrumentUse::workerStarted();
        // Connected after the owner's own: the owner's reports of this end are queued first.
        connect(this, &QThread::finished, this, [] { InstrumentUse::workerEnded(); },
                Qt::ConnectionType(Qt::DirectConnection | Qt::SingleShotConnection));
    }, Qt::DirectConnection);
    connect(this, &QThread::finished, this, [] { InstrumentUse::end(); }, Qt::DirectConnection);
}

void GThread::markWaitingForPerson()
{
    waitsForPerson_ = true;
}

GThread::~GThread()
{
    giveUpWarnings();
    quit();
    wait();
}

void GThread::relayWarningsTo(QObject* receiver, WarningRelay::Box box)
{
    *warningsGivenUp_ = false;
    connect(this, &GThread::displayZudiruvWarning, this,
            WarningRelay::waitingRelay(receiver, std::move(box), warningsGivenUp_), Qt::DirectConnection);
}

void GThread::giveUpWarnings()
{
    *warningsGivenUp_ = true;
}

void GThread::endAbandoned(GThread* worker, QObject* owner)
{
    if (!worker)
        return;
    worker->disconnect(owner);
    while (!worker->wait(20))
        QCoreApplication::processEvents();
    delete worker;
}

QString GThread::firstWarning() const
{
    QMutexLocker locker(&warningLock_);
    return firstWarning_;
}

void GThread::forgetWarnings()
{
    QMutexLocker locker(&warningLock_);
    firstWarning_.clear();
}

int GThread::warningBoxCallback(const char* text, const char** arguments, void* context)
{
    auto* worker = static_cast<GThread*>(context);
    if (worker) {
        const QString shown = WarningRelay::warningText(text, const_cast<char**>(arguments));
        QMutexLocker locker(&worker->warningLock_);
        if (worker->firstWarning_.isEmpty())
            worker->firstWarning_ = shown;
    }
    // The relay blocks until the GUI thread has shown the box; raised on the GUI thread itself it
    // would wait for itself. Such a warning is only logged.
    const QCoreApplication* app = QCoreApplication::instance();
    if (!worker || !app || QThread::currentThread() == app->thread()) {
        writeErrorLog(oneLogLine(QString::fromLocal8Bit(text ? text : "")));
        return 0;
    }
    emit worker->displayZudiruvWarning(text, const_cast<char**>(arguments));
    return 0;
}
