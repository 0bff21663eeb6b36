// Runs one disabled test of the running test program in a process of its own that sees a folder
// mounted otherwise (a mount namespace of its own, its user the namespace's root mapped to the test's
// user): read-only, as on a read-only file system, which no permission bits can do for the test's root
// user; or as a file system of its own (an empty tmpfs), as a USB stick or a second disk. The child
// finds the folder and what the parent passes it in its environment.
#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

struct ChildRun {
    int exitCode = -1;
    QString output;
};

enum class FolderMount { ReadOnly, OwnFileSystem };

// `test` is the full gtest name of a DISABLED_ test; `environment` is added to the child's.
inline ChildRun runTestWithFolderMounted(const QString& test, const QString& folder, FolderMount mount,
                                         const QProcessEnvironment& environment)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(environment);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const QString remount = mount == FolderMount::ReadOnly
        ? QStringLiteral("mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" && shift && exec \"$@\"")
        : QStringLiteral("mount -t tmpfs tessora-test \"$1\" && shift && exec \"$@\"");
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
