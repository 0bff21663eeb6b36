// Looks for the profiling programs whose stored paths hold no file, under the programs root and
// off the window's thread: an installation tree may be slow, deep or loop through links, and the
// settings page shows at once all the same. What is found is stored; a path is never blanked.
#pragma once

#include <QObject>

#include <atomic>
#include <memory>

class QThread;

class ProfilerSearch : public QObject {
    Q_OBJECT

public:
    explicit ProfilerSearch(QObject* parent = nullptr);
    // Stops a running search before its next folder and waits for that folder only.
    ~ProfilerSearch() override;

    // Starts a search unless one runs; finished() follows either way.
    void start();
    bool isRunning() const { return worker != nullptr; }

signals:
    // On the owner's thread: a program found in place of `previous` is now stored.
    void stored(int setting, const QString& previous);
    // On the owner's thread, after the search's last stored().
    void finished();

private:
    std::unique_ptr<QThread> worker;
    std::shared_ptr<std::atomic_bool> stop;
};
