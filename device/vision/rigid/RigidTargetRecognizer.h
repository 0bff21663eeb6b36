// The rigid recognizer: finds a target of fixed geometry (a grid of known patch and separator
// sizes) in one camera image. It detects patches as quadrilaterals at several edge thresholds,
// links them into a lattice, fits the model grid onto them with a similarity transform and maps
// every patch centre and the four target corners into the image. It works on the recognition copy
// of the target (X and Y exchanged).
#pragma once

#include "kandrel/records.h"
#include "vision/RecognitionFiles.h"
#include "vision/geometry/ContourGeometry.h"

#include <opencv2/core.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kandrel::vision {

using RigidPatchList = std::vector<RigidPatch>;
using PointList = std::vector<cv::Point>;
using TargetCorners = std::array<cv::Point, 4>; // top-left, bottom-left, bottom-right, top-right

// Why a contour is or is not a patch; the value is also the colour index of its debug drawing.
enum class PatchCandidateResult {
    NotConvexQuadrilateral = 0,
    OutsideRecognitionArea = 1,
    PerimeterOutOfRange = 2,
    AreaOutOfRange = 3,
    AspectRatioOutOfRange = 4,
    CornerAngleOutOfRange = 5,
    Accepted = 6,
};

// Patches whose axes stray more than 25 degrees from the mean axes of the list are rejected.
void filterPatchesByOrientation(const RigidPatchList& candidates, RigidPatchList& kept, RigidPatchList& rejected);
void meanPatchAxes(const RigidPatchList& patches, cv::Point2d& referenceHorizontal, cv::Point2d& referenceVertical);
// -1 apart, 0 only touching, 1 conflicting, 2 the same patch found twice.
int comparePatchOverlap(const RigidPatch& a, const RigidPatch& b);
RigidPatch mergePatches(const RigidPatchList& group);
// Unit axes of the target from the neighbour links; false when there is no link.
bool estimateTargetAxes(const RigidPatchList& patches, cv::Point2d& horizontal, cv::Point2d& vertical);
// The lattice of `count` lines `pitch` apart that fits the coordinates best, and each
// coordinate's nearest line.
void fitLineLattice(const std::vector<int>& coordinates, int count, double pitch, std::vector<int>& lines,
                    std::vector<int>& nearest);
// A line (vx, vy, x0, y0) through the largest set of points within `threshold` of a line through
// two of them; false with fewer than `minInliers` of them.
bool fitEdgeLine(const PointList& points, cv::Vec4f& line, double threshold, int minInliers);

class RigidTargetRecognizer : public RecognitionOutput {
public:
    RigidTargetRecognizer();

    // One run; 1 when the target was recognised. Centres are row-major (row x columns + column).
    int recognize(const ZudiruvTarget& target, const std::uint8_t* bytes, std::size_t count, PointList& centres,
                  TargetCorners& corners, std::string outputFolder, std::string& error, bool debug,
                  std::array<int, 4> ignore);

    std::vector<cv::Point> computeRecognitionArea(const cv::Mat& image, const ZudiruvTarget& target,
                                                  const ZudiruvImageSection& section) const;
    bool writePatchCenters(const cv::Mat& image, const PointList& centres, std::string& error) const;

    bool locateTarget(const cv::Mat& image, PointList& centres, TargetCorners& corners);
    void detectPatches(const cv::Mat& denoised, RigidPatchList& patches);
    PatchCandidateResult classifyPatchContour(const std::vector<cv::Point>& contour,
                                              std::vector<cv::Point>& approximation) const;
    void filterOverlappingPatches(const RigidPatchList& patches, RigidPatchList& kept, RigidPatchList& removed) const;
    void drawPatches(cv::Mat& canvas, const RigidPatchList& patches, bool drawCorners, bool drawAxes, bool drawLinks,
                     bool drawLabels) const;

    bool estimateTarget(const cv::Mat& image, const RigidPatchList& patches, PointList& centres, TargetCorners& corners);
    void linkNeighbours(RigidPatchList& patches) const;
    int neighbourRelation(const RigidPatch& a, const RigidPatch& b) const;
    bool estimatePatchDistances(const RigidPatchList& patches, double& horizontalDistance, double& verticalDistance) const;
    void assignRowsAndColumns(const cv::Mat& image, RigidPatchList& patches, double tiltDegrees,
                              double horizontalDistance, double verticalDistance);
    bool compensateBorderLines(const cv::Mat& image, RigidPatchList& patches);
    bool fitTarget(const RigidPatchList& patches, PointList& centres, TargetCorners& corners);

    bool refineCorners(const cv::Mat& image, const TargetCorners& corners, TargetCorners& refined);
    bool locateCorner(const cv::Mat& edges, std::pair<cv::Point, cv::Point> guide1, std::pair<cv::Point, cv::Point> scan1,
                      std::pair<cv::Point, cv::Point> guide2, std::pair<cv::Point, cv::Point> scan2,
                      cv::Point& corner) const;

    // Writes the text and a line break to the evaluation file, when it is open.
    void log(const std::string& text) { writeEvaluationLine(text, true); }
    // Writes a debug image when debug images are on.
    void debugImage(const cv::Mat& image, const char* name)
    {
        if (debugImages)
            writeDebugImage(image, name);
    }

    double resolution = -1.0;
    double patchWidth = -1.0;
    double patchHeight = -1.0;
    double separatorWidth = -1.0;
    double separatorHeight = -1.0;
    double patchArea = -1.0;
    double patchPerimeter = -1.0;
    double patchAspect = -1.0;
    int columns = -1;
    int rows = -1;
    double gridWidth = -1.0;
    double gridHeight = -1.0;
    double areaMargin = 10.0;      // millimetres
    double insetAllowance = 3.0;   // millimetres
    std::vector<cv::Point> recognitionArea;
    int ignoreLeft = 0;
    int ignoreTop = 0;
    int ignoreRight = 0;
    int ignoreBottom = 0;
    std::vector<std::pair<double, double>> cannyThresholds{{10, 30}, {20, 50}, {50, 100}, {100, 150}};
    bool savePatchCenters = false;

private:
    void setGeometry(const ZudiruvTarget& target);
    void resetGeometry();
};

} // namespace kandrel::vision
