// Opening a folder or a data file in the desktop's own program. Where the desktop has none (no file
// manager installed, no desktop session), the user is told which folder to open instead of seeing
// nothing happen.
#pragma once

#include <QString>

#include <functional>

class QUrl;
class QWidget;

namespace FolderOpening {

// Opens `path`; false after telling the user when the desktop could not.
bool open(QWidget* parent, const QString& path);

// Tells the user that the desktop could not open `path`, and where it is.
void tellWhere(QWidget* parent, const QString& path);

// The desktop call; tests replace it (an empty function restores the desktop's).
using Opener = std::function<bool(const QUrl&)>;
void setOpener(Opener opener);

} // namespace FolderOpening
