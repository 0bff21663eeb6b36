// The auto-positioning lines recognizer: the target's corners from its printed lines (3 mm marks
// with gaps meeting at a central point), found by template matching in one camera image.
//
// The five points, in the order they are kept and reported: central (where the lines meet),
// horizontal internal and external, vertical internal and external. An external point lies one
// target width (height) from the central point; the internal point between them is as far from its
// external point on both lines, and half that distance is how far the lines lie outside the target.
#pragma once

#include "kandrel/records.h"
#include "vision/RecognitionFiles.h"

#include <opencv2/core.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kandrel::vision {

using ApPoints = std::array<cv::Point, 5>;   // central, horizontal int./ext., vertical int./ext.
using ApCorners = std::array<cv::Point, 4>;  // top-left, bottom-left, bottom-right, top-right
using ApCandidates = std::vector<cv::Point>;

struct ApLinesRecognizer : RecognitionOutput {
    ApLinesRecognizer() { debugImagePrefix = "APR"; }

    double resolution = -1.0;     // millimetres per pixel
    double markSize = 3.0;        // millimetres: line thickness and gap length
    double markSizePx = -1.0;
    double horizontalSpan = -1.0; // pixels from the central to the horizontal external point
    double verticalSpan = -1.0;

    // Writes the text and a line end to the evaluation file, when it is open.
    void log(const std::string& text) { writeEvaluationLine(text, true); }
};

// A mark template: the image (white, black marks), its mask (black is left out; empty for none)
// and where the gap's centre lies in it.
struct ApTemplate {
    cv::Mat image;
    cv::Mat mask;
    cv::Point centre;
};

// The gap templates of a line running across (horizontal) and down (vertical) the image.
ApTemplate makeHorizontalGapTemplate(double markSizePx);
ApTemplate makeVerticalGapTemplate(double markSizePx);
// Central A (long arms to the right and upwards) and central B (to the left and downwards).
std::array<ApTemplate, 2> makeCentralApTemplates(double markSizePx);
// Top-left positions of the `count` best matches, each best after blanking the ones before.
std::vector<cv::Point> matchTemplateBest(const cv::Mat& grey, const cv::Mat& templ, int count, const cv::Mat& mask);

// One recognition on the recognition copy of a target; 1 when the lines were recognised. Every
// coordinate is -1 on failure.
int recognizeApLines(ApLinesRecognizer& recognizer, const ZudiruvTarget& copy, const std::uint8_t* bytes,
                     std::size_t count, ApPoints& points, ApCorners& corners, std::string outputFolder,
                     std::string& error, bool debug);
bool findApPoints(ApLinesRecognizer& recognizer, const cv::Mat& image, ApPoints& points);
void findApPointCandidates(ApLinesRecognizer& recognizer, const cv::Mat& image, ApCandidates& central,
                           ApCandidates& horizontal, ApCandidates& vertical);
bool identifyApPoints(ApLinesRecognizer& recognizer, const ApCandidates& central, const ApCandidates& horizontal,
                      const ApCandidates& vertical, ApPoints& points);
ApCorners apPointsToTargetCorners(const ApPoints& points);
void writeApLinesResults(ApLinesRecognizer& recognizer, const ApPoints& points, const ApCorners& corners);

} // namespace kandrel::vision
