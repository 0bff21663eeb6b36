// Every JPEG the camera code writes (debug images, the recognised centres) goes through here.
#pragma once

#include <string>

namespace cv {
class Mat;
}

namespace kandrel::vision {

// 0 when written; -1 when encoding fails or the file cannot be opened; else the errno of a short
// write. The file is replaced only by a complete image.
int writeJpegImage(const cv::Mat& image, const std::string& path);

} // namespace kandrel::vision
