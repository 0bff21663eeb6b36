// One row of a folder listing, of the unit or of the computer.
#pragma once

#include <QList>
#include <QString>

struct FileEntry {
    QString name;
    bool isDirectory = false;
};

using FileEntries = QList<FileEntry>;
