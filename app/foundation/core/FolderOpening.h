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

// The desktop's own opening of `url`; false when it could not start. Where the desktop's opener
// fails after its start, the user is told so with its reason.
bool openWithDesktop(const QUrl& url);

// Tells the user that the desktop could not open `path`, where it is, and why when known.
void tellWhere(QWidget* parent, const QString& path, const QString& reason = QString());

// The desktop call; tests replace it (an empty function restores the desktop's).
using Opener = std::function<bool(const QUrl&)>;
void setOpener(Opener opener);

} // namespace FolderOpening
