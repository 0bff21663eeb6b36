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
        char pattern[] = "/tmp/tessora-fuzz-XXXXXX";
        if (!::mkdtemp(pattern))
            std::abort();
        return std::string(pattern);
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
