// The patch-grid recognizer: finds a chart's patches in a camera image as quadrilaterals, with no
// model of the chart beyond patch and separator sizes and patch counts, allocates them to rows
// and columns, fills the gaps and writes the patch centres. It works on the recognition copy of
// the target (X and Y exchanged), so the image's x axis runs along the copy's columns.
#pragma once

#include "kandrel/records.h"
#include "vision/VisionText.h"

#include <opencv2/core.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kandrel::vision {

// Four integer corners: top-left, bottom-left, bottom-right, top-right.
using Quadrilateral = std::vector<cv::Point>;
using CandidateList = std::vector<Quadrilateral>;
using PointRows = std::vector<std::vector<cv::Point>>;

// A line a x + b y + c = 0.
using Line3 = cv::Vec3d;

// One cell of the allocated grid: image position and 0 found, 1 interpolated, -1 never set.
struct GridCell {
    int x = -1;
    int y = -1;
    int state = -1;
};

// Appends a text to <folder>/evaluation.txt as it is (CR LF line ends); lost when it cannot open.
void appendEvaluationLine(const std::string& text, const std::string& folder);
// Creates <folder>/evaluation.txt anew with its heading.
bool createEvaluationFile(const std::string& folder);

std::vector<cv::Point> contourCentres(const CandidateList& candidates);
void drawPatchCentres(cv::Mat& image, const CandidateList& candidates);
double pointDistance(cv::Point p, cv::Point q);
double sideRatio(const Quadrilateral& q);

// The candidate lists of two searches united: one patch found in both becomes one quadrilateral.
CandidateList mergeCandidateLists(CandidateList a, CandidateList b);
bool isSamePatch(const Quadrilateral& a, const Quadrilateral& b);
Quadrilateral unionQuadrilateral(const Quadrilateral& a, const Quadrilateral& b);
CandidateList extractQuadrilaterals(const std::vector<std::vector<cv::Point>>& contours);
bool isRectangularQuadrilateral(const Quadrilateral& q);
// Slope and intercept of y = m x + c through two points; none for a vertical pair.
std::optional<std::pair<double, double>> lineThroughPoints(cv::Point p, cv::Point q);

std::pair<double, double> meanPatchSides(const CandidateList& patches);
PointRows groupIntoRows(std::vector<cv::Point> centres, double meanHeight);
PointRows groupIntoColumns(std::vector<cv::Point> centres, double meanWidth);
// Moves every found centre of the rows and columns onto the crossing of its row's and its
// column's least-squares lines through the patches' exact centres, rounded: the centre measured
// on the image where `measured` (one entry a patch, or empty) has one, else the quadrilateral's
// centroid. A single candidate's centroid scatters by up to 3 pixels (the corner union of many
// threshold results); the lines average that out. Lines of fewer than three centres leave the
// exact centre. Returns the largest distance of a measured centre from its lines' crossing.
double refineFoundCentres(PointRows& rows, PointRows& columns, const CandidateList& patches,
                          const std::vector<std::optional<cv::Point2d>>& measured = {});
Line3 fitRegressionLine(const std::vector<cv::Point>& points, char axis);
cv::Vec3d crossProduct3(const Line3& a, const Line3& b);
cv::Vec3d normalizeHomogeneous(const cv::Vec3d& p);

// Writes an image as <folder>/<name>.jpg (the path cut to 255 characters); callers test the switch.
void writePlainDebugImage(const cv::Mat& image, const std::string& folder, const std::string& name);

// Honeycomb lattice helpers.
std::vector<cv::Point> hullCentres(const std::vector<std::vector<cv::Point>>& contours);
// Six neighbours around p, each next one 48 to 72 degrees on.
bool isHexagonalNeighbourhood(cv::Point p, const std::vector<cv::Point>& neighbours);
PointRows organizeHoneycombRows(std::vector<cv::Point> points, double tolerance);
// The unit normal of the rows' mean slope, pointing up the image.
cv::Point2d honeycombRowNormal(const PointRows& rows);
// Empty rows of a bottom-first list predicted from the nearest filled rows below and above.
PointRows fillEmptyHoneycombRows(const PointRows& rows, cv::Point2d normal, double pitch, double halfSpacing);
std::vector<cv::Point> mergeRowPredictions(const std::vector<cv::Point>& before, const std::vector<cv::Point>& after);

class PatchGridRecognizer {
public:
    // The patch search needs no more than this many pixels across a patch (its quadrilaterals
    // must exceed 625 square pixels); larger images are searched reduced to it, which keeps the
    // smoothing of a 12-megapixel image to a fraction of a second. The search only finds the
    // patches: their centres are measured afterwards on the image itself.
    static constexpr double kSearchPatchPixels = 32.0;

    using Clock = std::chrono::steady_clock;

    // Border counts in the order left, top, right, bottom of the image.
    PatchGridRecognizer(const ZudiruvTarget& target, const std::vector<std::uint8_t>& imageBytes,
                        const std::string& libraryPath, std::array<int, 4> ignore);

    // One run from the image to patch_centers.txt in `outputFolder`; true when the grid was complete.
    bool recognize(const std::string& outputFolder);

    std::array<cv::Point2f, 4> computeRecognitionArea() const;
    void writeChartInfo(const std::string& outputFolder) const;
    CandidateList recognizePatches(const std::string& folder) const;
    // The patch search on an image reduced so that the smaller patch side keeps at least
    // `kSearchPatchPixels` (when that is less than three quarters), its candidates mapped back to the image's pixels.
    CandidateList searchPatches(const std::string& folder) const;
    // The phases take a channel already smoothed (both smooth it alike, so it is done once).
    CandidateList adaptiveThresholdPhase(const cv::Mat& smoothed, const std::string& folder, const std::string& name) const;
    CandidateList iterativeThresholdPhase(const cv::Mat& smoothed, const std::string& folder, const std::string& name) const;
    // Contours to quadrilaterals to patch candidates, each stage drawn to a debug image named
    // "_<phase><stage>_<tag>_<what>_<name>" (stage 0 contours, 1 quadrilaterals, 2 candidates).
    CandidateList candidatesOfContours(const std::vector<std::vector<cv::Point>>& contours, char phase, const char* tag,
                                       const std::string& folder, const std::string& name) const;
    CandidateList classifyQuadrilaterals(const CandidateList& quadrilaterals) const;
    bool isSinglePatch(const Quadrilateral& q) const;
    // A found patch's centre from its four edges on the full-resolution image; none when an edge
    // pair cannot be told from the patch's surroundings.
    std::optional<cv::Point2d> measurePatchCentre(const Quadrilateral& q) const;
    std::vector<std::optional<cv::Point2d>> measurePatchCentres(const CandidateList& patches) const;
    // Every filled-in cell (state 1) measured the same way, on a patch-sized box at its position
    // turned like the grid, and moved onto its measured centre; a cell whose edges cannot be told
    // apart stays where the grid put it. Returns the largest distance a cell was moved.
    double placeFilledCells(std::vector<std::vector<GridCell>>& grid) const;
    // How far a measured centre may lie from its place in the fitted grid: 0.25 mm, at most 2 pixels.
    double centreTolerance() const;
    CandidateList splitRowStrip(const Quadrilateral& q) const;
    CandidateList splitColumnStrip(const Quadrilateral& q) const;
    CandidateList cutRowStrip(const Quadrilateral& q, int n) const;
    CandidateList cutColumnStrip(const Quadrilateral& q, int n) const;
    CandidateList filterPatches(const CandidateList& list) const;
    bool sortAndAllocatePatches(const CandidateList& patches, const std::string& folder) const;
    void compensateIgnoredLines(PointRows& rows, PointRows& columns, const std::string& folder) const;
    bool allocateGrid(const PointRows& rows, const PointRows& columns, const std::string& folder,
                      Clock::time_point start) const;
    // Honeycomb cell centres strictly inside the region; empty when none were found.
    std::vector<cv::Point> recognizeHoneycomb(const std::array<cv::Point, 4>& region, const std::string& folder) const;
    std::vector<cv::Point> completeHoneycomb(const std::vector<cv::Point>& points, const std::string& folder) const;
    double estimateHoneycombSpacing(const std::vector<cv::Point>& points) const;
    std::vector<cv::Point> fillHoneycombRow(std::vector<cv::Point> row, double t) const;
    PointRows buildHoneycombRows(const PointRows& filled, double t, const std::string& folder) const;
    // Filled circles at the points on a copy of the image, when debug images are on.
    void writeCirclesDebugImage(const std::string& folder, const std::string& name, const PointRows& rows,
                                bool cycleColours) const;
    void writeContoursDebugImage(const cv::Mat& image, const std::string& folder, const std::string& name,
                                 const std::vector<std::vector<cv::Point>>& contours, cv::Scalar colour) const;
    // A deep copy of the image to draw on; empty when debug images are off.
    cv::Mat debugCanvas() const;

    const ZudiruvTarget& target;
    const ZudiruvImageSection& imageSection;
    std::string patternPath;
    cv::Mat image;
    // Millimetres per pixel of `image` (the camera image's; the reduced search image's in a search copy).
    double resolution = 0;
    double insetAllowance = 0;
    double areaMargin = 0;
    double patchWidth = 0;
    double patchHeight = 0;
    double separatorWidth = 0;
    double separatorHeight = 0;
    double patchArea = 0;
    double patchPerimeter = 0;
    double patchAspect = 0;
    int ignoreLeft = 0;
    int ignoreTop = 0;
    int ignoreRight = 0;
    int ignoreBottom = 0;
    double honeycombReference = 23.6;
    std::array<cv::Point2f, 4> recognitionArea{};
    bool honeycomb = false;
    bool debugImages = false;
    Clock::time_point constructionStart;
    double constructionTime = 0;
    Clock::time_point recognitionStart;
};

// Whole milliseconds since `start`, as the log prints them.
double MillisecondsSince(PatchGridRecognizer::Clock::time_point start);

} // namespace kandrel::vision
