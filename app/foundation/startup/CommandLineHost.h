// What a command-line run needs of the system before the application object is made: a home folder,
// under which its data folder lies, and a display, which its pages are shown on. Without a platform
// Qt can open (no display named, an X display that cannot be opened, a Wayland display where no
// compositor answers or whose platform plugin is missing), Qt would abort the program; without a
// home folder the data would go to the root of the file system. A run without a desktop names a
// display-less platform (QT_QPA_PLATFORM=offscreen).
#pragma once

#include <QByteArray>

// The ERROR line for the first need that is not met (with its line end); empty when all are. Where
// the platform that opens is not the first Qt would try (a Wayland display that stalls, then X), it
// is named in QT_QPA_PLATFORM and, where Qt's own "-platform" option names the list, in its place in
// `argv`, so that Qt tries none that cannot open. `argc`, `argv`: the program's, before Qt reads them.
QByteArray unmetCommandLineNeed(int argc, char** argv);
