// Decoding and encoding of the two image formats cameras and recognizers exchange, JPEG and PNG,
// straight into OpenCV matrices. The library reads no other format, so it loads no codec stack
// beyond libjpeg and libpng.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cv {
class Mat;
}

namespace kandrel::vision {

// Images with more pixels than this are not decoded (a header can claim any size).
inline constexpr std::uint64_t kMaxImagePixels = 120'000'000;

enum class DecodeColour {
    Native,     // 8 bits per sample: one channel for a grey file, BGR for a colour one
    Grey,       // one 8-bit channel
    GreyEighth, // one 8-bit channel at an eighth of the size in each direction
};

// Each decoder leaves `image` empty and says why in `error` when the bytes are not a whole image
// of its format. JPEG pixels are turned as the file's Exif orientation says.
bool DecodeJpeg(const std::uint8_t* data, std::size_t size, DecodeColour colour, cv::Mat& image, std::string& error);
bool DecodePng(const std::uint8_t* data, std::size_t size, DecodeColour colour, cv::Mat& image, std::string& error);

// Baseline JPEG of an 8-bit grey or BGR image; false for anything else.
bool EncodeJpeg(const cv::Mat& image, int quality, std::vector<unsigned char>& encoded);

// The Exif orientation tag (1 to 8) of JPEG bytes; 1 when there is none.
int ExifOrientation(const std::uint8_t* data, std::size_t size);
// Turns decoded pixels upright for an Exif orientation.
void ApplyExifOrientation(int orientation, cv::Mat& image);

} // namespace kandrel::vision
