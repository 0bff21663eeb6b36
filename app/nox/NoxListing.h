// The unit explorer's listings: the unit's plain folder listing ("zudiruv_lsp ") read into entries,
// a local folder read the same way, and the texts that may go into a unit command.
#pragma once

#include "nox/FileEntry.h"

#include <QByteArray>
#include <QString>

namespace NoxListing {

// The entries of a plain listing reply: lines split at "\r" (text after the last one dropped),
// empty and "OK" lines skipped, white space simplified; " <DIR> " marks a folder named by the
// text after it, else the name follows " Bytes " (any case), else the line without its first six
// characters.
FileEntries parseReply(const QString& reply);

// Lists one unit folder over the device library, each line waited for `lineSeconds`; false when
// the unit did not end its reply with "OK".
bool listUnitFolder(const QString& folder, FileEntries& entries, int lineSeconds = 5);

// Lists one local folder: folders and files mixed, sorted by name ignoring case, "." and ".."
// kept and other names beginning with "." dropped; false for a missing folder.
bool listLocalFolder(const QString& folder, FileEntries& entries);

// A unit command of `command` and `argument` ending in "\r", as Latin-1; false when the argument
// holds a control character or a character outside Latin-1, which the unit could take as the end
// of the command or a second one.
bool commandText(const char* command, const QString& argument, QByteArray& out);

// Sends one command and waits for its "OK" (data lines ignored); false on anything else.
bool sendAndWaitForOk(const QByteArray& command, int seconds);

// A folder text for a label: longer than 60 characters it shows "..." and its last 60.
QString shortFolderText(const QString& folder);

} // namespace NoxListing
