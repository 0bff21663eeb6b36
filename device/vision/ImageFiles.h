// Image files from outside the library: read whole under a size cap, their pixel size read from
// the header, decoded only when that size is sane.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vision/codec/ImageCodec.h"

namespace cv {
class Mat;
}

namespace kandrel::vision {

// Image files larger than this are refused (EFBIG); a camera image is a few megabytes.
inline constexpr std::size_t kMaxImageFileBytes = 64u << 20;

// Reads the whole file; 0, or the system error number of the failing step.
int readFileBytes(const char* path, std::vector<std::uint8_t>& buffer);

// The data start as a JPEG or a PNG stream.
bool IsJpeg(const std::vector<std::uint8_t>& bytes);
bool IsPng(const std::vector<std::uint8_t>& bytes);

// Width and height from a JPEG, PNG or GIF header; false for anything else.
bool readImageSize(const char* path, int* width, int* height);
bool ImageSizeFromBytes(const std::vector<std::uint8_t>& bytes, int* width, int* height);

// Decodes JPEG or PNG bytes; false with a reason in `error` when the bytes are not such an image,
// too large, or the decoder fails. Never throws.
bool DecodeImage(const std::vector<std::uint8_t>& bytes, DecodeColour colour, cv::Mat& image, std::string& error);

// Decodes to 8-bit BGR whatever the file stores (grey files are converted).
bool DecodeBgrImage(const std::vector<std::uint8_t>& bytes, cv::Mat& image, std::string& error);

} // namespace kandrel::vision
