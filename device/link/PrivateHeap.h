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

// Gives `buffer` `size` zero bytes; on failure leaves it empty and returns false.
template <typename T>
bool AllocateZeroed(std::vector<T>& buffer, std::size_t size)
{
    buffer.clear();
    if (PrivateHeapFailsForTests())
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
