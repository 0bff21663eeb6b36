// Seam: the lines recognizer is not built yet. Every lines target fails here with a text, and
// auto-positioning from the image goes on with the rigid recognizer, as it does when lines are
// not found.
#include "vision/aplines/ApLinesRecognizer.h"

namespace kandrel::vision {

int recognizeApLines(ApLinesRecognizer&, const ZudiruvTarget&, const std::uint8_t*, std::size_t,
                     std::array<cv::Point, 5>& points, std::array<cv::Point, 4>& corners, std::string, std::string& error,
                     bool)
{
    points.fill(cv::Point(-1, -1));
    corners.fill(cv::Point(-1, -1));
    error = "Auto-positioning lines recognition is not available.";
    return 0;
}

} // namespace kandrel::vision
