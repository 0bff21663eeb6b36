// Replaces a file only once its new content is complete: the content goes to a temporary file
// beside it, which is flushed to disk and then renamed over the old one. A writer that is
// destroyed without Commit leaves the old file untouched.
#pragma once

#include <cstddef>
#include <string>

namespace kandrel {

class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the temporary file for `path`; false (with errno set) when it cannot be created.
    bool Open(const std::string& path);
    bool Write(const void* data, std::size_t size);
    bool Write(const std::string& text) { return Write(text.data(), text.size()); }
    // Flushes, closes and renames the temporary file over the destination.
    bool Commit();
    // The system error number of the first failure.
    int Error() const { return error; }

private:
    void Discard();

    std::string destination;
    std::string temporary;
    int fd = -1;
    int error = 0;
};

} // namespace kandrel
