// Helpers of the fuzz targets whose reader takes a file: the input goes into a private folder
// made once per process, under the name the reader chooses its form by.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace tessora::fuzz {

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
