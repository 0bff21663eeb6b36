// Base of the worker threads that drive the instrument. While a worker runs, the device library's
// warning boxes reach the GUI through displayZudiruvWarning, which the starter relays to the main
// window (relayWarningsTo): the worker waits until the user closed the box, but not once its owner
// gives up on it or the program ends.
// A running worker also counts as a use of the instrument, so the status poll leaves the link alone,
// and, unless it waits for a person at the unit, as a worker that ends by itself (InstrumentUse).
#pragma once

#include "foundation/WarningRelay.h"

#include <QMutex>
#include <QString>
#include <QThread>

class GThread : public QThread {
    Q_OBJECT
public:
    explicit GThread(QObject* parent = nullptr);
    // Gives up the warnings, asks the event loop to quit and waits for run() to return.
    ~GThread() override;

    // Shows this worker's warnings through `box` in `receiver`'s thread, the worker waiting for it.
    void relayWarningsTo(QObject* receiver, WarningRelay::Box box);
    // The owner is about to wait for this worker: a warning it waits on, or raises later, is only logged.
    void giveUpWarnings();
    // Ends a worker whose end its owner no longer awaits (the owner is closing): the worker stops
    // reporting to `owner`, is waited for while the calling thread serves events (the worker may
    // wait for a warning box shown there) and is deleted. Does nothing without a worker.
    static void endAbandoned(GThread* worker, QObject* owner);

    // The device library's warning-box handler; context is the GThread that installed it.
    static int warningBoxCallback(const char* text, const char** arguments, void* context);
    // The first warning the device library raised in this worker since forgetWarnings, as its box
    // says it (empty: none): what a failed run names as its cause, the later ones being mostly its
    // consequences.
    QString firstWarning() const;
    void forgetWarnings();

signals:
    void displayZudiruvWarning(const char* text, char** arguments);

protected:
    // This worker waits for a person at the unit (its key, a reading taken there) until its owner
    // cancels it: nothing that waits for the workers to end waits for it.
    void markWaitingForPerson();

private:
    bool waitsForPerson_ = false;
    mutable QMutex warningLock_;
    QString firstWarning_; // under warningLock_
    WarningRelay::GiveUp warningsGivenUp_ = std::make_shared<std::atomic<bool>>(false);
};
