/*
 * Allocates a decoder's output matrix and turns the exception OpenCV throws on failure into false
 * plus a text cut to the caller's buffer.
 */
#include "vision/codec/DecodedPixels.h"

#include <opencv2/core.hpp>

#include <cstdio>

namespace kandrel::vision {

bool AllocatePixels(cv::Mat& image, int rows, int cols, int channels, char* message, std::size_t messageSize)
{
    try {
        image.create(rows, cols, CV_8UC(channels));
        return true;
    } catch (const cv::Exception& e) {
        std::snprintf(message, messageSize, "%s", e.what());
        return false;
    }
}

} // namespace kandrel::vision
