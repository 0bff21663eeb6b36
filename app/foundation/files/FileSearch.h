// Looking for a file in a folder tree that the program does not own (an installation root): links
// may loop, the tree may be deep or wide, folders may be unreadable. The search is bounded in every
// direction and can be stopped, so that it may run off the window's thread and be let go.
#pragma once

#include <QString>

#include <atomic>

namespace Utils {

struct FileSearchLimits {
    // Levels below the start folder that are still read.
    int maxDepth = 8;
    // Folders read in all; the search gives up past them.
    int maxFolders = 4096;
    // Set from another thread to end the search before its next folder.
    const std::atomic_bool* stop = nullptr;
};

// The first file named by the pattern in the folder or below it, empty when none is found within
// the limits. Each real folder is read once however many links lead to it, so links that loop end
// there; plain folders come before linked ones and names in order, so a file is found by its
// plainest path.
QString FindFileRecursive(const QString& pattern, const QString& folder, const FileSearchLimits& limits = {});

} // namespace Utils
