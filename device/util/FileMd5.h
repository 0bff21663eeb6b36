// The MD5 of a file as 32 upper-case hexadecimal digits.
#pragma once

#include <cstddef>

namespace kandrel {

inline constexpr std::size_t kMd5TextSize = 33; // 32 digits and the terminator

// Writes the digest of the file at the UTF-8 `path` into `buffer` (kMd5TextSize bytes) and returns
// the buffer. An empty path gives an empty text; a file that cannot be read counts as empty input.
char* FileMd5(const char* path, char* buffer);

} // namespace kandrel
