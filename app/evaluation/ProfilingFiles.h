// The files the device library's profiling merge leaves: its ".CIE" file becomes the measurement's
// ".cie" file with a ".CIE.txt" copy beside it, for profilers that open text files only.
#pragma once

#include <QString>
#include <QStringList>

class ReferenceFile;

namespace ProfilingFiles {

// Moves `merged` (the merge's ".CIE" file) to `cie` and copies that to `cieText`; a file already at
// `cie` or `cieText` is replaced whole and keeps its mode. False, touching nothing, when there is no
// merged file to read.
bool settleMerged(const QString& merged, const QString& cie, const QString& cieText);

// Copies the merge's file of `stem` to stem + ".CIE.txt", leaving the merged file under its name.
// The merge writes ".CIE"; a ".cie" an export settled there serves as well, as on a file system that
// does not tell case apart. A copy already there stays; false when there is nothing to copy or the
// copy fails.
bool copyMergedAsText(const QString& stem);

// Why the merge of a measurement of `chartPatches` patches with the reference chart at `reference`
// wrote nothing, in words for the user: the reference not there (none named, or none at that path),
// refused by the merge (named with the row and the field), unreadable, or holding fewer patches than
// the chart. Empty when none is the cause.
QString mergeFailureCause(const QString& reference, int chartPatches);

// Reads the reference chart at `path` that the profiling files and the CxF document pair a
// measurement with. False when its reader refuses its rows (a word or nothing where a number
// belongs, a row of fewer cells than the fields): no profiling file may then be made of it, and
// `why` names the reference, the row and the field. A reference that cannot be read at all is left
// to the merge, which names why.
bool readReference(const QString& path, ReferenceFile& reference, QString& why);

} // namespace ProfilingFiles
