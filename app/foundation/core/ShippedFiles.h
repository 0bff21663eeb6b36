// Data files the program ships in its resource tree (report templates and their pictures, and the
// like) are copied into the user's data folder at start-up, where the user may edit them.
#pragma once

#include <QString>
#include <QStringList>

// Copies each file below the resource folder `resourceFolder` (sub-folders kept) that `targetFolder`
// does not hold yet; a file already there, the user's or an edited one, is never replaced. The
// copies are writable by the user. Returns the paths written; a failed copy is logged and skipped.
QStringList installMissingFiles(const QString& resourceFolder, const QString& targetFolder);
