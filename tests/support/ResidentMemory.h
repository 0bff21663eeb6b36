// Resident memory of the test process, for tests that check what an allocation really commits.
#pragma once

#include <cstdio>

#include <unistd.h>

namespace test_support {

// Bytes of this process's pages that are in memory; 0 when unknown.
inline long ResidentBytes()
{
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * ::sysconf(_SC_PAGESIZE);
}

} // namespace test_support
