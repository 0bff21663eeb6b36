/*
 * Hands a local path to the desktop and, when that fails, shows the user the path in a message.
 * open() uses the opener set by setOpener(), or openWithDesktop() when there is none. A failure
 * can surface at two times: at once, as a false result that open() reports, or later, from the
 * signals of the helper process, whose handlers call tellWhere() themselves.
 */
#include "foundation/FolderOpening.h"

#include "foundation/PromptService.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace FolderOpening {

namespace {

Opener& opener()
{
    // Empty until setOpener() fills it; open() takes an empty function to mean openWithDesktop().
    static Opener current;
    return current;
}

// The opener's last words, enough to tell why it failed.
QString openerReason(QProcess& process)
{
    constexpr qsizetype Limit = 400;
    QString words = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    // The end is kept: of 1000 characters, the last 400 remain.
    if (words.size() > Limit)
        words = words.right(Limit);
    if (!words.isEmpty())
        return words;
    // After a crash the exit code means nothing, so the two endings get different texts.
    return process.exitStatus() == QProcess::CrashExit
               ? QCoreApplication::translate("FolderOpening", "%1 crashed.").arg(process.program())
               : QCoreApplication::translate("FolderOpening", "%1 ended with exit code %2.")
                     .arg(process.program())
                     .arg(process.exitCode());
}

} // namespace

bool openWithDesktop(const QUrl& url)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // The desktop's opener starts the program of the file's type and may fail only after it was
    // started ("no method available"); Qt reports the start alone, so its end is watched here.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!program.isEmpty() && url.isLocalFile()) {
        // Must outlive this call, since the outcome comes later; the handlers free it with
        // deleteLater(), which leaves it readable until they return.
        auto* opening = new QProcess(QCoreApplication::instance());
        opening->setProgram(program);
        opening->setArguments({url.toLocalFile()});
        opening->setStandardOutputFile(QProcess::nullDevice());
        const QString path = url.toLocalFile();
        QObject::connect(opening, &QProcess::finished, opening, [opening, path] {
            opening->deleteLater();
            if (opening->exitStatus() != QProcess::NormalExit || opening->exitCode() != 0)
                tellWhere(nullptr, path, openerReason(*opening));
        });
        QObject::connect(opening, &QProcess::errorOccurred, opening, [opening, path](QProcess::ProcessError error) {
            // A crash raises both this signal and finished(), so only a failed start, which
            // finished() never follows, is told here.
            if (error != QProcess::FailedToStart)
                return;
            opening->deleteLater();
            tellWhere(nullptr, path, opening->errorString());
        });
        opening->start();
        // True even if the start fails: the handler above tells the user, and false would make
        // open() tell them again.
        return true;
    }
#endif
    return QDesktopServices::openUrl(url);
}

bool open(QWidget* parent, const QString& path)
{
    const QUrl url = QUrl::fromLocalFile(path);
    if (opener() ? opener()(url) : openWithDesktop(url))
        return true;
    tellWhere(parent, path);
    return false;
}

void tellWhere(QWidget* parent, const QString& path, const QString& reason)
{
    QString text = QCoreApplication::translate("FolderOpening",
                                               "No program of the desktop could open this. Please open it "
                                               "with your file manager:\n%1")
                       .arg(QDir::toNativeSeparators(path));
    if (!reason.isEmpty())
        text += QStringLiteral("\n\n") + reason;
    PromptService::information(parent, QCoreApplication::translate("FolderOpening", "Tessora"), text);
}

void setOpener(Opener replacement)
{
    opener() = std::move(replacement);
}

} // namespace FolderOpening
