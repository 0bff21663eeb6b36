// Runs one disabled test of the running test program in a process of its own that sees a folder
// read-only, as on a read-only file system (a mount namespace of its own, its user the namespace's
// root mapped to the test's user): what no permission bits can forbid the test's root user. The
// child finds the folder and what the parent passes it in its environment.
#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

struct ChildRun {
    int exitCode = -1;
    QString output;
};

// `test` is the full gtest name of a DISABLED_ test; `environment` is added to the child's.
inline ChildRun runTestWithReadOnlyFolder(const QString& test, const QString& folder,
                                          const QProcessEnvironment& environment)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(environment);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const QString remount = QStringLiteral("mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" && shift && exec \"$@\"");
    child.start(QStringLiteral("unshare"), {QStringLiteral("--map-root-user"), QStringLiteral("--mount"), QStringLiteral("sh"),
                                            QStringLiteral("-c"), remount, QStringLiteral("sh"), folder,
                                            QCoreApplication::applicationFilePath(),
                                            QStringLiteral("--gtest_also_run_disabled_tests"),
                                            QStringLiteral("--gtest_filter=") + test});
    ChildRun run;
    // Bounded for a loaded machine: the child only opens a page and deletes.
    if (!child.waitForStarted(60000) || !child.waitForFinished(300000)) {
        child.kill();
        child.waitForFinished(10000);
        run.output = QStringLiteral("the child did not end: ") + QString::fromUtf8(child.readAll());
        return run;
    }
    run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    run.output = QString::fromUtf8(child.readAll());
    return run;
}
