// Whether a shared object is mapped into this process: what a client of the device library has
// loaded so far. Header-only.
#pragma once

#include <fstream>
#include <string>

namespace tessora::test {

// True when a shared object whose file name contains `name` is mapped into this process.
inline bool Mapped(const std::string& name)
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(name) != std::string::npos)
            return true;
    return false;
}

} // namespace tessora::test
