// What the folders watcher knows of a watched folder between two looks: whether the name holds a
// folder, a file or nothing; which folder it is (device and inode: a folder moved, copied or
// restored under the name is another one, or an old one come back, whatever its times say); and
// its listing with the latest change of the folder and of its files.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <cstdint>

struct FolderSignature {
    enum class Kind { Missing, File, Folder };

    // One stat of the path and, for a folder, one of each file in it (hidden ones aside, as the
    // lists skip them).
    static FolderSignature of(const QString& path);

    bool isFolder() const { return kind == Kind::Folder; }
    // The same thing under the name: both missing, or the same file or folder.
    bool sameObject(const FolderSignature& other) const
    {
        return kind == other.kind && device == other.device && inode == other.inode;
    }
    // The same thing under the name, holding the same files as they were.
    bool sameListing(const FolderSignature& other) const { return sameObject(other) && listing == other.listing; }
    // Whether `folderPath` names this very folder now.
    bool isFolderAt(const QString& folderPath) const;
    // Takes the file of that name in this folder (at `folderPath`) into the listing as it is now,
    // or out of it when it is gone: the program's own write is then no change.
    void retakeFile(const QString& folderPath, const QString& fileName);

    Kind kind = Kind::Missing;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // The latest modification or status change of the folder and its files: a file written in
    // place with its old time set back still has a new status-change time.
    QDateTime latestChange;
    // The files' names, sizes and times, combined without regard to order.
    std::uint64_t listing = 0;
    // Each file's share of the listing, by its name as the file system spells it.
    QHash<QByteArray, std::uint64_t> files;
};
