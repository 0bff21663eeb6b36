/*
 * Encodes an image as JPEG and writes it beside its target under a temporary name, renaming it
 * only once it is complete, so a failed write leaves no half-written picture at the target path.
 */
#include "vision/geometry/JpegWriter.h"

#include "util/Utf8Files.h"

#include "vision/codec/ImageCodec.h"

#include <opencv2/core.hpp>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace kandrel::vision {

// Returns 0 on success, -1 when encoding or opening fails, and an errno value when writing,
// closing or renaming fails.
int writeJpegImage(const cv::Mat& image, const std::string& path)
{
    // The quality a camera picture is kept at: what the debug and evaluation images always had.
    constexpr int kQuality = 95;
    std::vector<unsigned char> encoded;
    if (!EncodeJpeg(image, kQuality, encoded))
        return -1;
    const std::string partial = path + ".part";
    std::FILE* file = OpenFileUtf8(partial.c_str(), "wb");
    if (!file)
        return -1;
    const bool wrote = std::fwrite(encoded.data(), 1, encoded.size(), file) == encoded.size();
    // Saved before fclose, which may change errno.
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
