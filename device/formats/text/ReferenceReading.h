// The reference chart of one save, read once: every writer of the save that takes device values from
// it (the CxF3 file, the PrismaProfiler file) takes them from this one reading, so that the files of
// one save never hold two versions of a reference that changed while they were written. It is read
// through the guarded whole-file reader (regular files only, never a wait on a FIFO, the bound of
// every colour-data file), when a writer first asks for it: a save of no such file reads nothing.
#pragma once

#include "util/WholeFileReader.h"

#include <cerrno>
#include <string>
#include <string_view>

namespace kandrel {

class ReferenceReading {
public:
    // `path`: the reference as the save names it; empty when it names none.
    explicit ReferenceReading(std::string_view path) : path_(path) {}
    ReferenceReading(const ReferenceReading&) = delete;
    ReferenceReading& operator=(const ReferenceReading&) = delete;

    const std::string& Path() const { return path_; }
    bool Named() const { return !path_.empty(); }

    // 0 once the reference is read, else the reader's error number (ENOENT when none is named).
    int Error()
    {
        Load();
        return error_;
    }
    // The reference's bytes; empty unless Error() is 0.
    const std::string& Text()
    {
        Load();
        return text_;
    }

private:
    void Load()
    {
        if (loaded_)
            return;
        loaded_ = true;
        error_ = path_.empty() ? ENOENT : ReadWholeFile(path_.c_str(), kMaxColourDataFile, text_);
    }

    std::string path_;
    bool loaded_ = false;
    int error_ = 0;
    std::string text_;
};

} // namespace kandrel
