/*
 * Searches depth first, matching a folder's own files before descending into its subfolders. The
 * recursion shares one visited set and one folder count, so maxFolders bounds the whole tree, not
 * a branch. An empty result does not tell a missing file from a stopped search or an unreadable
 * folder.
 */
#include "foundation/FileSearch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <set>
#include <utility>

#include <sys/stat.h>

namespace Utils {
namespace {

class FolderWalk {
public:
    FolderWalk(const QString& pattern, const FileSearchLimits& limits) : pattern(pattern), limits(limits) {}

    QString find(const QString& folder, int depth)
    {
        if (stopped() || !enter(folder))
            return {};
        const QDir dir(folder);
        const QFileInfoList files = dir.entryInfoList({pattern}, QDir::Files, QDir::Name);
        if (!files.isEmpty())
            return files.first().absoluteFilePath();
        if (depth >= limits.maxDepth)
            return {};
        QFileInfoList subFolders = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        // The partition is stable, so both groups keep their name order.
        std::stable_partition(subFolders.begin(), subFolders.end(), [](const QFileInfo& f) { return !f.isSymLink(); });
        for (const QFileInfo& sub : subFolders) {
            QString found = find(sub.absoluteFilePath(), depth + 1);
            // An empty result with the search stopped unwinds every level: with maxFolders 1, the
            // first subfolder is refused and the loop ends.
            if (!found.isEmpty() || stopped())
                return found;
        }
        return {};
    }

private:
    // False for a folder already read (through another path) or one that cannot be looked at.
    bool enter(const QString& folder)
    {
        struct stat status {};
        if (::stat(QFile::encodeName(folder).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
            return false;
        // Device and inode identify the folder whatever path led to it; a repeat is refused before
        // it counts towards maxFolders.
        if (!visited.emplace(status.st_dev, status.st_ino).second)
            return false;
        ++foldersRead;
        return true;
    }
    bool stopped() const
    {
        return foldersRead >= limits.maxFolders || (limits.stop && limits.stop->load());
    }

    const QString pattern;
    const FileSearchLimits limits;
    std::set<std::pair<dev_t, ino_t>> visited;
    int foldersRead = 0;
};

} // namespace

QString FindFileRecursive(const QString& pattern, const QString& folder, const FileSearchLimits& limits)
{
    if (folder.isEmpty() || pattern.isEmpty())
        return {};
    return FolderWalk(pattern, limits).find(folder, 0);
}

} // namespace Utils
