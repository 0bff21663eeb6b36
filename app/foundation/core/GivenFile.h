// What a path handed to the program (on its command line) names, found without reading the file and
// without ever blocking: a FIFO or a device is told apart before anything waits on it.
#pragma once

#include <QByteArray>

enum class GivenFile { Missing, Folder, NotRegular, Unreadable, Readable };

// `path` as the file system names it, byte for byte.
GivenFile examineGivenFile(const QByteArray& path);
