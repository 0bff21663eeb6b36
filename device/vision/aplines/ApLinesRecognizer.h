// The auto-positioning lines recognizer: the target's corners from its printed lines (3 mm marks
// with gaps meeting at a central point), found by template matching in one camera image.
#pragma once

#include "kandrel/records.h"
#include "vision/RecognitionFiles.h"

#include <opencv2/core/types.hpp>

#include <array>
#include <cstdint>
#include <string>

namespace kandrel::vision {

struct ApLinesRecognizer : RecognitionOutput {
    ApLinesRecognizer() { debugImagePrefix = "APR"; }

    double resolution = -1.0;
    double markSize = 3.0; // millimetres
    double markSizePx = -1.0;
    double horizontalSpan = -1.0;
    double verticalSpan = -1.0;
};

// One recognition on the recognition copy of a target; 1 when the lines were recognised. Points:
// central, horizontal internal and external, vertical internal and external; corners top-left,
// bottom-left, bottom-right, top-right. Every coordinate is -1 on failure.
int recognizeApLines(ApLinesRecognizer& recognizer, const ZudiruvTarget& copy, const std::uint8_t* bytes,
                     std::size_t count, std::array<cv::Point, 5>& points, std::array<cv::Point, 4>& corners,
                     std::string outputFolder, std::string& error, bool debug);

} // namespace kandrel::vision
