// Zeroed buffers for the device object's and the measurement code's working memory. Ordinary
// allocation stands in for a private heap; this is the one place tests can make it fail.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace kandrel {

// While set, every allocation below fails as an exhausted heap would.
inline bool& PrivateHeapFailsForTests()
{
    static bool fails = false;
    return fails;
}

// Allocations that still succeed after the switch above was set, so tests can fail one in the
// middle of a sequence.
inline int& PrivateHeapAllocationsBeforeFailure()
{
    static int count = 0;
    return count;
}

// One allocation attempt: true when the test switches say it must fail.
inline bool PrivateHeapAllocationFails()
{
    if (!PrivateHeapFailsForTests())
        return false;
    int& remaining = PrivateHeapAllocationsBeforeFailure();
    if (remaining > 0) {
        --remaining;
        return false;
    }
    return true;
}

// Gives `buffer` `size` zero bytes; on failure leaves it empty and returns false.
template <typename T>
bool AllocateZeroed(std::vector<T>& buffer, std::size_t size)
{
    buffer.clear();
    if (PrivateHeapAllocationFails())
        return false;
    try {
        buffer.assign(size, T{});
    } catch (const std::bad_alloc&) {
        buffer.clear();
        buffer.shrink_to_fit();
        return false;
    }
    return true;
}

template <typename T>
void Release(std::vector<T>& buffer)
{
    std::vector<T>().swap(buffer);
}

} // namespace kandrel
