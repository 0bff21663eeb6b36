// The platforms Qt would try for the program's windows, found before the application object is made:
// Qt aborts the program when none of them opens, so a command-line run asks first. The choice is Qt
// 6.4's: "-platform" (or "--platform"), else QT_QPA_PLATFORM, else the session's (Wayland where
// WAYLAND_DISPLAY or XDG_SESSION_TYPE=wayland says so, then X where DISPLAY is set, then X, the
// default of Debian's Qt); a list separated by ";" is tried in its order.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Why each platform Qt would try cannot open, in the order Qt tries them; empty when one of them opens
// (or is no display's: offscreen, minimal, vnc, ...). `arguments`: the command line after the
// program's name.
QStringList unopenablePlatforms(const QList<QByteArray>& arguments);

// The first platform of those Qt would try that opens (as named, with its options), `causes` getting
// why each before it does not; empty when none opens, `causes` then naming why for each.
QByteArray firstOpenablePlatform(const QList<QByteArray>& arguments, QStringList* causes);
