// What a path handed to the program (on its command line) names, found without reading the file and
// without ever blocking: a FIFO or a device is told apart before anything waits on it. A regular
// file is then read from the descriptor that was checked, never opened by its name again: what has
// been put under the name since (a FIFO, another file) is never read.
#pragma once

#include <QByteArray>

#include <limits>
#include <memory>
#include <optional>

enum class GivenFile { Missing, Folder, NotRegular, Unreadable, Readable };

// A regular file held open by the descriptor its check opened. Copies share the descriptor, which
// the last one closes.
class CheckedFile {
public:
    CheckedFile() = default;
    // Takes the open descriptor over.
    explicit CheckedFile(int descriptor);

    bool isOpen() const { return descriptor_ != nullptr; }
    // The file's bytes from its start; none when it is not open, cannot be read, or holds more than
    // `limit` bytes.
    std::optional<QByteArray> readAll(qint64 limit = std::numeric_limits<qint64>::max()) const;

private:
    std::shared_ptr<const int> descriptor_;
};

struct CheckedGivenFile {
    GivenFile kind = GivenFile::Missing;
    CheckedFile file; // open when the kind is Readable
};

// `path` as the file system names it, byte for byte.
CheckedGivenFile checkGivenFile(const QByteArray& path);
