/*
 * Prepares and runs the search for a grid of patches in one image, and keeps a timed log of it.
 * The constructor decodes the image and converts the target's millimetre sizes to pixels, which
 * the later geometry tests rely on. recognize then creates the output folder and the log, searches
 * for patches, on a reduced copy if they are large, and passes them in full image pixels to the
 * sorting step. The log must be created before anything is appended, because creating it empties
 * the file. Debug images are drawn on copies, so the decoded image stays unchanged.
 */
#include "vision/patchgrid/PatchGridRecognizer.h"

#include "util/Utf8Files.h"
#include "vision/ImageFiles.h"
#include "vision/RecognitionFiles.h"
#include "vision/VisionText.h"
#include "vision/geometry/ContourGeometry.h"
#include "vision/geometry/JpegWriter.h"

#include <opencv2/imgproc.hpp>

#include <cerrno>
#include <cmath>
#include <sys/stat.h>

namespace kandrel::vision {

namespace {

// Taken off the half patch by which the recognition area is moved inwards.
constexpr double kInsetMm = 3.0;
// Distance from the image border used for the recognition area when the frame corners are unknown.
constexpr double kAreaMarginMm = 10.0;

std::string EvaluationPath(const std::string& folder)
{
    return JoinPath(folder, "evaluation.txt");
}

// The patch-grid writer's chart information: six decimals, a blank after the size labels.
void WriteChartInfoFile(const ZudiruvTarget& t, const ZudiruvImageSection& s, const std::string& outputFolder)
{
    // The file goes into the input folder of the section; the output folder is only mentioned in
    // its text.
    const std::string input = FieldText(s.inputFolder);
    const std::string path = input + "/chart_info.txt";
    std::FILE* file = OpenFileUtf8(path.c_str(), "wb");
    // A file that cannot be opened is skipped without a message and does not fail the run.
    if (!file)
        return;
    std::string text = "input directory: \n" + input + "\noutput directory: \n" + outputFolder + "\nfile name: \n" + path
        + "\n";
    text += Printf("number of patches X: \n%i\nnumber of patches Y: \n%i\n", t.Patches_X, t.Patches_Y);
    text += Printf("target size X (mm): \n%f\ntarget size Y (mm): \n%f\n", t.Target_Size_X, t.Target_Size_Y);
    text += Printf("resolution (mm/pixel): \n%f\nframe corners (pixel): \n", s.resolution);
    // The corners are stored as alternating x and y values, so index 5 is written as "corner point
    // 2 y".
    for (int i = 0; i < 8; ++i)
        text += Printf("corner point %i %c: %f\n", i / 2, i % 2 ? 'y' : 'x', static_cast<double>(s.frameCorners[i]));
    text += Printf("patch size X (mm): \n%f\npatch size Y (mm): \n%f\n", t.Patch_Size_X_mm, t.Patch_Size_Y_mm);
    text += Printf("separator size X (mm): \n%f\nseparator size Y (mm): \n%f\n", t.Separator_Size_X_mm,
                   t.Separator_Size_Y_mm);
    WriteCrLf(file, text);
    std::fclose(file);
}

} // namespace

// The integer division drops fractions of a millisecond: 12.9 ms is returned as 12 and logged as
// 12.000000.
double MillisecondsSince(PatchGridRecognizer::Clock::time_point start)
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(PatchGridRecognizer::Clock::now() - start).count();
    return static_cast<double>(ns / 1000000);
}

// Opens and closes the file on each call, so earlier lines are already handed to the system if a
// later step breaks off. If the file cannot be opened, the line is lost without an error.
void appendEvaluationLine(const std::string& text, const std::string& folder)
{
    if (std::FILE* file = OpenFileUtf8(EvaluationPath(folder).c_str(), "ab")) {
        WriteCrLf(file, text);
        std::fclose(file);
    }
}

bool createEvaluationFile(const std::string& folder)
{
    // Opening with "wb" discards the log of an earlier run in the same folder.
    std::FILE* file = OpenFileUtf8(EvaluationPath(folder).c_str(), "wb");
    if (!file)
        return false;
    const bool wrote = WriteCrLf(file, "Evaluation Target Recognition: \n\n");
    // fclose stands first so that the file is closed even after a failed write; a failed close
    // counts as failure too.
    return std::fclose(file) == 0 && wrote;
}

// Returns one centre per candidate in the same order. A shape without area has no centroid, so its
// first corner stands in.
std::vector<cv::Point> contourCentres(const CandidateList& candidates)
{
    std::vector<cv::Point> centres;
    centres.reserve(candidates.size());
    for (const Quadrilateral& q : candidates) {
        const cv::Moments m = cv::moments(q);
        centres.emplace_back(m.m00 != 0 ? static_cast<int>(m.m10 / m.m00) : q[0].x,
                             m.m00 != 0 ? static_cast<int>(m.m01 / m.m00) : q[0].y);
    }
    return centres;
}

void drawPatchCentres(cv::Mat& image, const CandidateList& candidates)
{
    for (const cv::Point& c : contourCentres(candidates))
        cv::circle(image, c, 5, cv::Scalar(255, 0, 255), cv::FILLED, cv::LINE_8);
}

double pointDistance(cv::Point p, cv::Point q)
{
    return std::hypot(static_cast<double>(p.x) - q.x, static_cast<double>(p.y) - q.y);
}

// Width over height, with opposite sides summed so that a slight taper averages out: 40 by 20
// pixels give 80 / 40 = 2. Expects the corner order TL, BL, BR, TR. If the left and right sides
// have no length, the result is not finite.
double sideRatio(const Quadrilateral& q)
{
    const double across = pointDistance(q[0], q[3]) + pointDistance(q[1], q[2]);
    const double down = pointDistance(q[3], q[2]) + pointDistance(q[0], q[1]);
    return across / down;
}

PatchGridRecognizer::PatchGridRecognizer(const ZudiruvTarget& t, const std::vector<std::uint8_t>& imageBytes,
                                         const std::string& libraryPath, std::array<int, 4> ignore)
    : target(t), imageSection(t.ImageSection), constructionStart(Clock::now())
{
    honeycomb = t.Use_AutoRecognition == 2;
    patternPath = libraryPath + "/pattern_small.png";
    std::string error;
    DecodeBgrImage(imageBytes, image, error); // an empty image fails the run
    resolution = imageSection.resolution;
    // The resolution is in millimetres per pixel, so dividing by it yields pixels: 3 mm at 0.25
    // are 12 pixels.
    insetAllowance = kInsetMm / resolution;
    areaMargin = kAreaMarginMm / resolution;
    patchWidth = t.Patch_Size_X_mm / resolution;
    patchHeight = t.Patch_Size_Y_mm / resolution;
    separatorWidth = t.Separator_Size_X_mm / resolution;
    separatorHeight = t.Separator_Size_Y_mm / resolution;
    patchArea = patchWidth * patchHeight;
    patchPerimeter = 2 * patchWidth + 2 * patchHeight;
    patchAspect = patchWidth / patchHeight;
    ignoreLeft = ignore[0];
    ignoreTop = ignore[1];
    ignoreRight = ignore[2];
    ignoreBottom = ignore[3];
    // Must follow the decoding and the size conversions above, since it reads the image size, the
    // patch sizes, the margin and the inset.
    recognitionArea = computeRecognitionArea();
    constructionTime = MillisecondsSince(constructionStart);
}

// Starts from the frame corners, or from the image border less a margin, and moves each corner
// inwards. Corners are in the order TL, BL, BR, TR.
std::array<cv::Point2f, 4> PatchGridRecognizer::computeRecognitionArea() const
{
    const float* f = imageSection.frameCorners;
    bool known = true;
    // A single -1 among the eight values is enough to discard the whole frame.
    for (int i = 0; i < 8; ++i)
        known = known && f[i] != -1.0f;
    std::array<cv::Point2f, 4> area;
    if (!known) {
        const auto m = static_cast<float>(areaMargin);
        const auto w = static_cast<float>(image.cols);
        const auto h = static_cast<float>(image.rows);
        area = {cv::Point2f(m, m), cv::Point2f(m, h - m), cv::Point2f(w - m, h - m), cv::Point2f(w - m, m)};
    } else {
        area = orderCorners(std::array<cv::Point2f, 4>{cv::Point2f(f[0], f[1]), cv::Point2f(f[2], f[3]),
                                                       cv::Point2f(f[4], f[5]), cv::Point2f(f[6], f[7])});
    }
    // Half a patch less the inset: a 40 pixel patch with an inset of 12 moves the corner by 8. For
    // patches smaller than 6 mm the value is negative and the area grows outwards instead.
    const auto dx = static_cast<float>(patchWidth / 2 - insetAllowance);
    const auto dy = static_cast<float>(patchHeight / 2 - insetAllowance);
    auto move = [](float v, float d) { return std::round(v + d); };
    area[0] = {move(area[0].x, dx), move(area[0].y, dy)};
    area[1] = {move(area[1].x, dx), move(area[1].y, -dy)};
    area[2] = {move(area[2].x, -dx), move(area[2].y, -dy)};
    area[3] = {move(area[3].x, -dx), move(area[3].y, dy)};
    return area;
}

void PatchGridRecognizer::writeChartInfo(const std::string& outputFolder) const
{
    if (debugImages) {
        cv::Mat copy = image.clone();
        for (int i = 0; i < 4; ++i) {
            const cv::Point2f a = recognitionArea[i];
            const cv::Point2f b = recognitionArea[(i + 1) % 4];
            cv::line(copy, cv::Point(static_cast<int>(a.x), static_cast<int>(a.y)),
                     cv::Point(static_cast<int>(b.x), static_cast<int>(b.y)), cv::Scalar(0, 0, 0), 1, cv::LINE_8);
        }
        writeJpegImage(copy, outputFolder + "/_00_img_frame.jpg");
    }
    WriteChartInfoFile(target, imageSection, outputFolder);
}

// Returns an empty image when debugging is off, which saves the copy and makes
// writeContoursDebugImage return at once.
cv::Mat PatchGridRecognizer::debugCanvas() const
{
    return debugImages ? image.clone() : cv::Mat();
}

void PatchGridRecognizer::writeContoursDebugImage(const cv::Mat& canvas, const std::string& folder,
                                                  const std::string& name,
                                                  const std::vector<std::vector<cv::Point>>& contours,
                                                  cv::Scalar colour) const
{
    if (!debugImages || canvas.empty())
        return;
    // This copies only the header, so the contours are drawn into the caller's pixels. Callers
    // must pass a clone, never `image` itself.
    cv::Mat drawn = canvas;
    cv::drawContours(drawn, contours, -1, colour, 2, cv::LINE_8);
    writeJpegImage(drawn, JoinPath(folder, name + ".jpg"));
}

// Shrinks the image so that the smaller patch side becomes kSearchPatchPixels, searches there and
// maps the corners back. If that would not bring the scale below 0.75, the search runs on the full
// image.
CandidateList PatchGridRecognizer::searchPatches(const std::string& folder) const
{
    const double scale = kSearchPatchPixels / std::min(patchWidth, patchHeight);
    if (!(scale < 0.75))
        return recognizePatches(folder);
    PatchGridRecognizer reduced(*this);
    // The copied recognizer still shares its pixels with this one; resize allocates a new buffer
    // for the different size, so the original image is kept.
    cv::resize(image, reduced.image, cv::Size(), scale, scale, cv::INTER_AREA);
    // Pixel centres: image pixel x lies at (x + 0.5) scale - 0.5 of the reduced image.
    auto toReduced = [scale](double v) { return (v + 0.5) * scale - 0.5; };
    // The inverse of toReduced, rounded to whole pixels. At scale 0.5, x = 101 maps to 50.25; a
    // corner found at 50 maps back to 100.5 and is rounded to 101.
    auto toImage = [scale](double v) { return static_cast<int>(std::lround((v + 0.5) / scale - 0.5)); };
    // Fewer pixels cover the same chart, so the millimetres per pixel go up while the pixel sizes
    // below go down. A size left out here would make the patch tests compare against the wrong
    // scale; patchAspect is a ratio and needs no change.
    reduced.resolution = resolution / scale;
    reduced.insetAllowance = insetAllowance * scale;
    reduced.areaMargin = areaMargin * scale;
    reduced.patchWidth = patchWidth * scale;
    reduced.patchHeight = patchHeight * scale;
    reduced.separatorWidth = separatorWidth * scale;
    reduced.separatorHeight = separatorHeight * scale;
    reduced.patchArea = reduced.patchWidth * reduced.patchHeight;
    reduced.patchPerimeter = 2 * reduced.patchWidth + 2 * reduced.patchHeight;
    for (cv::Point2f& p : reduced.recognitionArea)
        p = cv::Point2f(static_cast<float>(toReduced(p.x)), static_cast<float>(toReduced(p.y)));
    CandidateList patches = reduced.recognizePatches(folder);
    for (Quadrilateral& q : patches)
        for (cv::Point& p : q)
            p = cv::Point(toImage(p.x), toImage(p.y));
    return patches;
}

// Returns false for an undecodable image, an output folder that cannot be made, no patches, or a
// failed sorting step. The first two leave before the log is started.
bool PatchGridRecognizer::recognize(const std::string& outputFolder)
{
    recognitionStart = Clock::now();
    if (image.empty())
        return false;
    // An existing folder is fine. mkdir makes only the last level, so the parent folder must
    // already exist.
    if (::mkdir(outputFolder.c_str(), 0777) != 0 && errno != EEXIST)
        return false;
    // Comes before the first appended line, as it empties the file. Its result is not used, so a
    // missing log does not stop the recognition.
    createEvaluationFile(outputFolder);
    appendEvaluationLine(Printf("   * Constructor initialization: %f ms \n\n", constructionTime), outputFolder);
    writeChartInfo(outputFolder);
    const CandidateList patches = searchPatches(outputFolder);
    if (debugImages) {
        cv::Mat canvas = image.clone();
        drawPatchCentres(canvas, patches);
        writeContoursDebugImage(canvas, outputFolder, "_40_Recognized_Patches_Centers_", patches, cv::Scalar(255, 0, 0));
    }
    if (patches.empty())
        return false;
    const bool result = sortAndAllocatePatches(patches, outputFolder);
    appendEvaluationLine(Printf("   * Recognition Process End: %f ms\n\n", MillisecondsSince(recognitionStart)),
                         outputFolder);
    // Counted from the start of the constructor, so any pause between construction and this call
    // is included.
    appendEvaluationLine(Printf("   * Total time (Initialization + Recognition): %f ms\n\n",
                                MillisecondsSince(constructionStart)),
                         outputFolder);
    return result;
}

} // namespace kandrel::vision
