/*
 * Tries the trash for each path first and puts off the files that have none, so that a single
 * question settles them all after the loop. A path ends up in one of the outcome's two lists: as
 * the bare path when it is gone, or as a line with the cause when it is still there.
 * tellWhatDeleteLeft() then shows those lines to the user.
 */
#include "wizard/ListFilesDelete.h"

#include "foundation/DesktopTrash.h"
#include "foundation/PromptService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("ListFilesDelete", text); }

// For display alone: outcome.deleted keeps the paths as they were given, so a caller can match
// them against its own list.
QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

} // namespace

ListFilesDeleted deleteListFiles(QWidget* parent, const QStringList& paths)
{
    ListFilesDeleted outcome;
    QStringList withoutTrash;
    QStringList reasons;
    for (const QString& path : paths) {
        const DesktopTrash::Result moved = DesktopTrash::moveToTrash(path);
        switch (moved.outcome) {
        case DesktopTrash::Outcome::Trashed:
        case DesktopTrash::Outcome::Gone:
            outcome.deleted << path;
            break;
        case DesktopTrash::Outcome::NoTrash:
            withoutTrash << path;
            // A cause shared by several files is named once in the question.
            if (!reasons.contains(moved.reason))
                reasons << moved.reason;
            break;
        case DesktopTrash::Outcome::Failed:
            outcome.left << shown(path) + QStringLiteral(": ") + moved.reason;
            break;
        }
    }
    if (withoutTrash.isEmpty())
        return outcome;
    QStringList names;
    for (const QString& path : std::as_const(withoutTrash))
        names << shown(path);
    const QString question = tr("These files cannot be moved to the trash (%1):\n\n%2\n\nDelete them for good? They cannot be "
                                "brought back.")
                                 .arg(reasons.join(QStringLiteral("; ")), names.join(QLatin1Char('\n')));
    const bool forGood = PromptService::ask({PromptService::Kind::Question, parent, tr("Tessora"), question,
                                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No})
        == QMessageBox::Yes;
    for (const QString& path : std::as_const(withoutTrash)) {
        QFile file(path);
        // A failed remove() still counts as deleted when nothing is left at the path. The link
        // test is needed because exists() follows a link: a dangling one looks absent while the
        // link itself is still there.
        if (!forGood)
            outcome.left << shown(path) + QStringLiteral(": ") + tr("not deleted, as there is no trash for it");
        else if (file.remove() || !(QFileInfo::exists(path) || QFileInfo(path).isSymLink()))
            outcome.deleted << path;
        else
            outcome.left << shown(path) + QStringLiteral(": ") + file.errorString();
    }
    return outcome;
}

void tellWhatDeleteLeft(QWidget* parent, const ListFilesDeleted& outcome)
{
    if (outcome.left.isEmpty())
        return;
    PromptService::warning(parent, tr("Tessora"),
                           tr("These files were not deleted and are still listed:\n\n%1")
                               .arg(outcome.left.join(QLatin1Char('\n'))));
}
