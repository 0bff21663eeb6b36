// A test of the program's end at SIGTERM runs the state to end in a child process: this test
// program again, for one test, which writes a marker file once it is in that state (a question
// open, for example). Header-only (Qt).
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace tessora::test {

// The environment variable that names the child's marker file; empty in a normal run.
inline constexpr const char* SessionEndMarker = "TESSORA_SESSION_CHILD_MARKER";

// Starts `test` of this program in `child` (offscreen, with `extra` added to the environment) and
// waits until its marker exists; false when it does not come or the child ended first.
inline bool startChildUntilMarked(QProcess& child, const QString& test, const QString& marker,
    const QProcessEnvironment& extra = {}, int timeoutMs = 60000)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(SessionEndMarker), marker);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const QString& key : extra.keys())
        environment.insert(key, extra.value(key));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
    if (!child.waitForStarted(timeoutMs))
        return false;
    QDeadlineTimer bound(timeoutMs);
    while (!QFileInfo::exists(marker) && !bound.hasExpired() && !child.waitForFinished(50)) {
    }
    return QFileInfo::exists(marker);
}

// Sends SIGTERM and waits for the end; a child that ignores it is killed and false returned.
inline bool terminateChild(QProcess& child, int timeoutMs = 30000)
{
    child.terminate();
    if (child.waitForFinished(timeoutMs))
        return true;
    child.kill();
    child.waitForFinished(timeoutMs);
    return false;
}

} // namespace tessora::test
