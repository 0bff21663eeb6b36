// The mark templates of the auto-positioning lines and the search for their best matches.
#include "vision/aplines/ApLinesRecognizer.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace kandrel::vision {

namespace {

struct MarkUnits {
    int s; // one mark
    int t; // a third of a mark: the white border around the marks
};

MarkUnits Units(double markSizePx)
{
    return {static_cast<int>(std::lround(markSizePx)), static_cast<int>(std::lround(markSizePx / 3.0))};
}

cv::Mat WhiteWithBlack(cv::Size size, std::initializer_list<cv::Rect> blacks)
{
    cv::Mat image(size, CV_8UC1, cv::Scalar(255));
    for (const cv::Rect& r : blacks)
        cv::rectangle(image, r, cv::Scalar(0), cv::FILLED, cv::LINE_8);
    return image;
}

int Floor(double v)
{
    return static_cast<int>(v);
}

} // namespace

ApTemplate makeHorizontalGapTemplate(double markSizePx)
{
    const auto [s, t] = Units(markSizePx);
    return {WhiteWithBlack({3 * s + 2 * t, s + 2 * t}, {{0, t, t + s, s}, {t + 2 * s, t, t + s, s}}), cv::Mat(),
            {Floor(1.5 * s + t), Floor(0.5 * s + t)}};
}

ApTemplate makeVerticalGapTemplate(double markSizePx)
{
    const auto [s, t] = Units(markSizePx);
    return {WhiteWithBlack({s + 2 * t, 3 * s + 2 * t}, {{t, 0, s, t + s}, {t, t + 2 * s, s, t + s}}), cv::Mat(),
            {Floor(0.5 * s + t), Floor(1.5 * s + t)}};
}

std::array<ApTemplate, 2> makeCentralApTemplates(double markSizePx)
{
    const auto [s, t] = Units(markSizePx);
    const cv::Size size(5 * s + t, 5 * s + t);
    // A cross with a white centre cell: one-cell arms to the left and upwards, three-cell arms to
    // the right and downwards. The mask leaves out the quadrants beside the arms, where the target
    // or the table may show anything.
    const cv::Mat base = WhiteWithBlack(size, {{t, t + s, s, s}, {t + s, t, s, s}, {t + s, t + 2 * s, s, 3 * s},
                                               {t + 2 * s, t + s, 3 * s, s}});
    const cv::Mat mask = WhiteWithBlack(size, {{0, 0, s, s}, {2 * t + 2 * s, 2 * t + 2 * s, 3 * s - t, 3 * s - t},
                                               {2 * t + 2 * s, 0, 3 * s - t, s}, {0, 2 * t + 2 * s, s, 3 * s - t}});
    std::array<ApTemplate, 2> central;
    cv::flip(base, central[0].image, 0);
    cv::flip(mask, central[0].mask, 0);
    central[0].centre = {Floor(1.5 * s + t), Floor(3.5 * s)};
    cv::flip(base, central[1].image, 1);
    cv::flip(mask, central[1].mask, 1);
    central[1].centre = {Floor(3.5 * s), Floor(1.5 * s + t)};
    return central;
}

std::vector<cv::Point> matchTemplateBest(const cv::Mat& grey, const cv::Mat& templ, int count, const cv::Mat& mask)
{
    cv::Mat scores(grey.rows - templ.rows + 1, grey.cols - templ.cols + 1, CV_32FC1);
    if (mask.empty())
        cv::matchTemplate(grey, templ, scores, cv::TM_CCOEFF_NORMED);
    else
        cv::matchTemplate(grey, templ, scores, cv::TM_CCORR_NORMED, mask);
    // A black area under the masked template divides zero by zero; such a place matches nothing.
    cv::patchNaNs(scores, 0.0);
    cv::normalize(scores, scores, 0.0, 1.0, cv::NORM_MINMAX);
    std::vector<cv::Point> best;
    for (int i = 0; i < count; ++i) {
        cv::Point at;
        cv::minMaxLoc(scores, nullptr, nullptr, nullptr, &at);
        best.push_back(at);
        cv::rectangle(scores, cv::Rect(at.x - templ.cols / 2, at.y - templ.rows / 2, templ.cols, templ.rows),
                      cv::Scalar(0), cv::FILLED, cv::LINE_8);
    }
    return best;
}

} // namespace kandrel::vision
