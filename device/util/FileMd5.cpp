/*
 * Feeds a file to MD5 in blocks of 64 KiB and writes the digest as text. When the file does not
 * open, nothing is fed in and the digest is that of empty input.
 */
#include "util/FileMd5.h"

#include "util/Md5.h"
#include "util/Utf8Files.h"

#include <cstdio>
#include <memory>

namespace kandrel {

char* FileMd5(const char* path, char* buffer)
{
    buffer[0] = '\0';
    if (!path || !path[0])
        return buffer;
    Md5 md5;
    if (const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenFileUtf8(path, "rb"), &std::fclose); file) {
        char block[65536];
        std::size_t got;
        while ((got = std::fread(block, 1, sizeof block, file.get())) > 0)
            md5.Update(block, got);
    }
    constexpr char kDigits[] = "0123456789ABCDEF";
    const Md5::Digest digest = md5.Final();
    // Each byte gives two digits, high half first: 0x3A at index 1 becomes '3' at position 2 and
    // 'A' at position 3.
    for (std::size_t i = 0; i < digest.size(); ++i) {
        buffer[2 * i] = kDigits[digest[i] >> 4];
        buffer[2 * i + 1] = kDigits[digest[i] & 0x0F];
    }
    buffer[32] = '\0';
    return buffer;
}

} // namespace kandrel
