/*
 * Turns a job name into a folder below the recognized-targets root and moves the working folder
 * there. The name is checked as plain text first, then the existing folder is checked on disk with
 * links resolved, and only after both may anything be deleted. Callers get an empty path or false
 * instead of an exception.
 */
#include "mainwindow/RecognizedTargetFolder.h"

#include "foundation/Constants.h"
#include "foundation/Logs.h"
#include "foundation/Utils.h"

#include "kandrel/records.h"

#include <QDir>
#include <QFileInfo>

namespace RecognizedTargetFolder {

namespace {

QString recognizedTargetsRoot()
{
    return Utils::GetDataFolder() + QStringLiteral("/Chart/") + Constants::RecognizedTargetsFolder;
}

bool fitsField(const QString& path)
{
    // Counts UTF-8 bytes, not characters, so "ä" takes two. The strict comparison leaves one byte
    // for the terminating zero.
    return path.toUtf8().size() < ZUDIRUV_IMAGE_FOLDER_LEN;
}

// True when `folder` is missing or, with every link resolved, lies inside `root`.
bool insideRoot(const QString& folder, const QString& root)
{
    const QFileInfo info(folder);
    // exists() follows links and is false for a dangling one, so the link itself is asked for as
    // well.
    if (!info.exists() && !info.isSymLink())
        return true;
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString canonical = info.canonicalFilePath();
    // The added slash keeps a sibling out: "/d/RecognizedTargets2/x" starts with
    // "/d/RecognizedTargets" but not with "/d/RecognizedTargets/".
    return !canonicalRoot.isEmpty() && !canonical.isEmpty() && !info.isSymLink()
        && canonical.startsWith(canonicalRoot + QLatin1Char('/'));
}

} // namespace

QString workingFolder()
{
    return Utils::GetDataFolder() + QLatin1Char('/') + Constants::TargetIdentificationFolder;
}

QString folderOf(const QString& jobName)
{
    if (jobName.isEmpty() || jobName == QLatin1String(".") || jobName == QLatin1String("..")
        || !Utils::IsValidFileName(jobName))
        return {};
    return recognizedTargetsRoot() + QLatin1Char('/') + jobName;
}

bool fitsImageSection(const QString& folder)
{
    return fitsField(folder + QStringLiteral("/Input")) && fitsField(folder + QStringLiteral("/targetIdentification"));
}

bool replaceWithWorkingFolder(const QString& jobName)
{
    const QString target = folderOf(jobName);
    if (target.isEmpty())
        return false;
    const QString root = recognizedTargetsRoot();
    if (!QDir().mkpath(root)) {
        writeErrorLog(QStringLiteral("Target identification: the folder cannot be created: ") + root);
        return false;
    }
    // Must come before the recursive removal, which could otherwise empty a folder elsewhere.
    if (!insideRoot(target, root)) {
        writeErrorLog(QStringLiteral("Target identification: not replaced, it lies outside the recognized targets: ")
                      + target);
        return false;
    }
    // A failed removal is only logged here; the move below decides the result.
    if (QFileInfo::exists(target) && !QDir(target).removeRecursively())
        writeErrorLog(QStringLiteral("Target identification: the earlier folder could not be removed: ") + target);
    if (!QDir().rename(workingFolder(), target)) {
        writeErrorLog(QStringLiteral("Target identification: the camera data could not be moved to ") + target);
        return false;
    }
    return true;
}

} // namespace RecognizedTargetFolder
