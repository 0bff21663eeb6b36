// Reads the QR code printed on a target from a camera image: a plain scan first, then a
// sharpened, contrast-equalised one, then a binarised one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cv {
class Mat;
}

namespace kandrel::vision {

// Text of the first symbol found inside the search rectangle (bounds in either order, -1 for the
// image's edge), or empty. An image that does not decode leaves a message in `error`. At debug
// level 2 the pre-processed images are written to `debugFolder`.
std::string readQrCode(int debugLevel, const std::vector<std::uint8_t>& imageBytes, const std::string& imagePath,
                       const std::string& debugFolder, int x1, int y1, int x2, int y2, std::string& error);

void enhanceContrastForQr(int debugLevel, cv::Mat& grey, const std::string& debugFolder);
void binariseForQr(int debugLevel, cv::Mat& image, const std::string& debugFolder);
// Text of the first symbol ZBar finds in an 8-bit one-channel image, or empty.
std::string scanFirstSymbol(const cv::Mat& grey);

} // namespace kandrel::vision
