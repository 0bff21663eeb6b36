#include "vision/geometry/JpegWriter.h"

#include "util/Utf8Files.h"

#include <opencv2/imgcodecs.hpp>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace kandrel::vision {

int writeJpegImage(const cv::Mat& image, const std::string& path)
{
    std::vector<unsigned char> encoded;
    try {
        if (image.empty() || !cv::imencode(".jpg", image, encoded))
            return -1;
    } catch (const cv::Exception&) {
        return -1;
    }
    const std::string partial = path + ".part";
    std::FILE* file = OpenFileUtf8(partial.c_str(), "wb");
    if (!file)
        return -1;
    const bool wrote = std::fwrite(encoded.data(), 1, encoded.size(), file) == encoded.size();
    const int writeError = wrote ? 0 : (errno ? errno : EIO);
    const bool closed = std::fclose(file) == 0;
    if (!wrote || !closed || std::rename(partial.c_str(), path.c_str()) != 0) {
        const int error = writeError ? writeError : (errno ? errno : EIO);
        std::remove(partial.c_str());
        return error;
    }
    return 0;
}

} // namespace kandrel::vision
