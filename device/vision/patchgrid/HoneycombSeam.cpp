// Seam: the honeycomb cell search (template matching against pattern_small.png). Until it is
// built no cell is found, so a honeycomb chart fails the patch-grid run with its log line.
#include "vision/patchgrid/PatchGridRecognizer.h"

namespace kandrel::vision {

std::vector<cv::Point> recognizeHoneycomb(const PatchGridRecognizer&, const std::array<cv::Point, 4>&, const std::string&)
{
    return {};
}

} // namespace kandrel::vision
