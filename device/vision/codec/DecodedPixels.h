// The output matrix a decoder fills row by row.
#pragma once

#include <cstddef>

namespace cv {
class Mat;
}

namespace kandrel::vision {

// An 8-bit image of `channels` channels; false with the reason in `message` when the memory is
// refused, so that a decoder can report it like its own errors.
bool AllocatePixels(cv::Mat& image, int rows, int cols, int channels, char* message, std::size_t messageSize);

} // namespace kandrel::vision
