// What every unpacker of a downloaded zip archive checks before it writes an entry: the name is
// relative and never climbs out ("..", "/abs", "C:"), the entry is no symbolic link, and the
// target, with links followed, stays inside the folder it unpacks into.
#pragma once

#include <QString>

struct QuaZipFileInfo64;

namespace ArchiveEntryNames {

bool isRelativeWithoutParent(const QString& name);
bool isSymbolicLink(const QuaZipFileInfo64& info);
// The canonical path of folder/name when it stays inside folder (parents of the target are made
// first); empty otherwise.
QString containedTarget(const QString& folder, const QString& name);

} // namespace ArchiveEntryNames
