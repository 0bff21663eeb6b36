// Moving or copying the data folder to the place the user chose in the settings.
#pragma once

#include <QString>

// True when one folder lies inside the other or both are the same (canonical paths compared, so
// links and "..", "." do not hide it). Copying such a pair would copy a folder into itself.
bool foldersNest(const QString& first, const QString& second);

// Copies (or moves) the whole content of source into target. Refuses nesting folders with false
// and an error text; on a failed copy the source is left as it was. Existing files in target are
// replaced.
bool relocateDataFolder(const QString& source, const QString& target, bool move, QString* error);
