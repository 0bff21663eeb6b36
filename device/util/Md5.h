// MD5 message digest (RFC 1321), used to compare local files with the digests the instrument lists.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kandrel {

class Md5 {
public:
    using Digest = std::array<std::uint8_t, 16>;

    void Update(const void* data, std::size_t size);
    // The digest of everything given so far; the object is spent afterwards.
    Digest Final();

private:
    void Transform(const std::uint8_t* block);

    std::array<std::uint32_t, 4> state{0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
    std::array<std::uint8_t, 64> buffer{};
    std::uint64_t length = 0; // bytes given so far
};

} // namespace kandrel
