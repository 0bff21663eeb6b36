// Camera images decoded into OpenCV matrices: the size the header claims is checked before the
// decoder allocates anything.
#include "vision/ImageFiles.h"

#include "vision/codec/ImageCodec.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace kandrel::vision {

bool DecodeImage(const std::vector<std::uint8_t>& bytes, DecodeColour colour, cv::Mat& image, std::string& error)
{
    image.release();
    int width = 0;
    int height = 0;
    // A header that claims too many pixels is refused before anything is allocated; the decoders
    // check the size they find themselves too.
    if (ImageSizeFromBytes(bytes, &width, &height)) {
        if (width <= 0 || height <= 0
            || static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxImagePixels) {
            error = "the image size " + std::to_string(width) + " x " + std::to_string(height) + " is out of range";
            return false;
        }
    }
    if (IsJpeg(bytes))
        return DecodeJpeg(bytes.data(), bytes.size(), colour, image, error);
    if (IsPng(bytes))
        return DecodePng(bytes.data(), bytes.size(), colour, image, error);
    error = "the data are not a JPEG or PNG image";
    return false;
}

bool DecodeBgrImage(const std::vector<std::uint8_t>& bytes, cv::Mat& image, std::string& error)
{
    if (!DecodeImage(bytes, DecodeColour::Native, image, error))
        return false;
    try {
        if (image.channels() == 1)
            cv::cvtColor(image, image, cv::COLOR_GRAY2BGR);
    } catch (const cv::Exception& e) {
        error = e.what();
        image.release();
        return false;
    }
    return true;
}

} // namespace kandrel::vision
