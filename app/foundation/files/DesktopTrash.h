// The desktop's trash, as the freedesktop.org trash standard lays it out: a file of the home's file
// system goes to $XDG_DATA_HOME/Trash (~/.local/share/Trash when unset), one of another file system
// to that file system's own trash ($topdir/.Trash/$uid, else $topdir/.Trash-$uid). The trash's folders
// are made when missing; each file gets its ".trashinfo" (where it was, when it was deleted), so that
// the desktop's file manager lists it and can put it back. Where no trash can be had the file is left
// where it is and the caller decides: nothing is ever moved anywhere else.
#pragma once

#include <QString>

namespace DesktopTrash {

enum class Outcome {
    Trashed, // in the trash, with its ".trashinfo"
    Gone,    // no file was there (deleted meanwhile)
    NoTrash, // no trash can be had for it: the file stays; `reason` says why
    Failed,  // the file could not be moved into the trash: it stays; `reason` gives the system's words
};

struct Result {
    Outcome outcome = Outcome::Failed;
    QString reason;
};

// Moves the file (a link as the link) into the trash of its file system.
Result moveToTrash(const QString& path);

} // namespace DesktopTrash
