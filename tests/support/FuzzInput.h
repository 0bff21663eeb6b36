// Helpers of the fuzz targets: a property the reader's result must have, and for a reader that takes
// a file, the input in a private folder made once per process, under the name the reader chooses its
// form by.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace tessora::fuzz {

// A failed property aborts, which the fuzzer reports with the input.
inline void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz property failed: %s\n", what);
        std::abort();
    }
}

inline const std::string& folder()
{
    static const std::string path = [] {
        // In memory where there is such a file system: a loaded disk must not turn into time-outs.
        std::string pattern = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm/tessora-fuzz-XXXXXX" : "/tmp/tessora-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return pattern;
    }();
    return path;
}

inline std::string writeInput(const char* name, const std::uint8_t* data, std::size_t size)
{
    const std::string path = folder() + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

} // namespace tessora::fuzz
