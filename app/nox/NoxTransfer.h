// The unit explorer's recursive copies between one unit folder and one local folder, fixed when
// the transfer starts so that walking either list meanwhile cannot redirect it. Every step ends
// at once while the device library's cancel flag is set.
#pragma once

#include "kandrel/files.h"

#include <QString>
#include <QStringList>

#include <memory>

struct NoxTransfer {
    QString noxFolder;   // "\...\"
    QString localFolder; // ".../"
    ZudiruvFileProgress progress = nullptr;
    // Every entry that failed, as "<name>: <reason>", in the words of the log; written by the thread
    // that runs the transfer, read once it has ended.
    std::shared_ptr<QStringList> failures = std::make_shared<QStringList>();

    // Copies the unit entry `name` (relative to noxFolder, "\"-joined) into localFolder. A folder
    // comes with its content; a listed name that is no plain name is skipped, logged and fails
    // the copy.
    bool get(const QString& name, bool isDirectory) const;
    // Sends the local entry `name` (relative to localFolder, "/"-joined) into noxFolder; entries
    // beginning with "." stay behind. A folder is created, entered and filled.
    bool send(const QString& name, bool isDirectory) const;
};
