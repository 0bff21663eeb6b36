/*
 * Loads an image file whole into memory and finds its pixel size from the header bytes alone,
 * without decoding. readImageSize chains the two steps; ImageSizeFromBytes tells JPEG, PNG and GIF
 * apart by their first bytes and reads the size where each format keeps it. In a JPEG the size has
 * no fixed place, so the segments are walked up to the frame header. The size is passed on as
 * stored, so a width or height of 0 can come back with true.
 */
#include "vision/ImageFiles.h"

#include "util/Utf8Files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace kandrel::vision {

namespace {

unsigned Be16(const std::uint8_t* p) { return static_cast<unsigned>(p[0]) << 8 | p[1]; }
unsigned Le16(const std::uint8_t* p) { return static_cast<unsigned>(p[1]) << 8 | p[0]; }
std::uint32_t Be32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16
        | static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

bool IsStartOfFrame(std::uint8_t marker)
{
    // C4 lies in the gap because it marks Huffman tables, not a frame; accepting it would read a
    // size out of table bytes.
    return (marker >= 0xC0 && marker <= 0xC3) || (marker >= 0xC9 && marker <= 0xCB);
}

// Walks the segments of any JPEG (JFIF-, Exif- or bare-first) to its frame header.
bool JpegSize(const std::vector<std::uint8_t>& b, int* width, int* height)
{
    std::size_t at = 2;
    while (at + 4 <= b.size()) {
        if (b[at] != 0xFF)
            return false;
        const std::uint8_t marker = b[at + 1];
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) // end of image, or scan data without a frame before it
            return false;
        const unsigned length = Be16(&b[at + 2]);
        if (length < 2)
            return false;
        if (IsStartOfFrame(marker)) {
            // After the marker come length (2 bytes), precision (1), height (2) and width (2), so
            // the last byte read is at + 8.
            if (at + 9 > b.size())
                return false;
            *height = static_cast<int>(Be16(&b[at + 5]));
            *width = static_cast<int>(Be16(&b[at + 7]));
            return true;
        }
        // The length counts its own two bytes but not the marker: a segment of length 16 at 2
        // leads to 20.
        at += 2 + length;
    }
    return false;
}

} // namespace

bool IsJpeg(const std::vector<std::uint8_t>& b)
{
    return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}

bool IsPng(const std::vector<std::uint8_t>& b)
{
    return b.size() >= sizeof kPngSignature && std::equal(std::begin(kPngSignature), std::end(kPngSignature), b.begin());
}


int readFileBytes(const char* path, std::vector<std::uint8_t>& buffer)
{
    buffer.clear();
    std::FILE* file = path ? OpenFileUtf8(path, "rb") : nullptr;
    if (!file)
        return path && errno ? errno : ENOENT;
    int result = 0;
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) != 0 || (length = std::ftell(file)) < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        result = errno ? errno : EIO;
    } else if (static_cast<unsigned long>(length) > kMaxImageFileBytes) {
        result = EFBIG;
    } else {
        // The cap is checked before this, so an oversized file costs no allocation. An empty file
        // gives an empty buffer and 0.
        buffer.resize(static_cast<std::size_t>(length));
        if (length > 0 && std::fread(buffer.data(), 1, buffer.size(), file) != buffer.size()) {
            result = std::ferror(file) && errno ? errno : EIO;
            buffer.clear();
            buffer.shrink_to_fit();
        }
    }
    std::fclose(file);
    return result;
}

bool ImageSizeFromBytes(const std::vector<std::uint8_t>& b, int* width, int* height)
{
    // 24 bytes cover the PNG height at 20 to 23, the furthest fixed offset read below.
    if (!width || !height || b.size() < 24)
        return false;
    if (IsJpeg(b))
        return JpegSize(b, width, height);
    if (IsPng(b)) {
        if (b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R')
            return false;
        const std::uint32_t w = Be32(&b[16]);
        const std::uint32_t h = Be32(&b[20]);
        // Larger values would turn negative in the int results.
        if (w > 0x7FFFFFFF || h > 0x7FFFFFFF)
            return false;
        *width = static_cast<int>(w);
        *height = static_cast<int>(h);
        return true;
    }
    if (b[0] == 'G' && b[1] == 'I' && b[2] == 'F') {
        *width = static_cast<int>(Le16(&b[6]));
        *height = static_cast<int>(Le16(&b[8]));
        return true;
    }
    return false;
}

bool readImageSize(const char* path, int* width, int* height)
{
    std::vector<std::uint8_t> bytes;
    return readFileBytes(path, bytes) == 0 && ImageSizeFromBytes(bytes, width, height);
}

} // namespace kandrel::vision
