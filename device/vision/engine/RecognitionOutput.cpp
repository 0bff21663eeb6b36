// A recognizer's run files: the evaluation text, the chart information and the debug images.
#include "vision/RecognitionFiles.h"

#include "util/FileOperations.h"
#include "util/Utf8Files.h"
#include "vision/ImageFiles.h"
#include "vision/VisionText.h"
#include "vision/geometry/JpegWriter.h"

#include <opencv2/core/mat.hpp>

#include <climits>

namespace kandrel::vision {

RecognitionOutput::~RecognitionOutput()
{
    closeEvaluationFile();
}

// Decodes the input before touching the disk, so a bad image creates no folder or file. The folder
// must exist before the evaluation file is opened in it. If only the chart information fails, the
// evaluation file stays open until it is closed explicitly or by the destructor.
bool RecognitionOutput::startRun(const ZudiruvTarget& copy, const std::uint8_t* bytes, std::size_t count,
                                 cv::Mat& image, std::string& error)
{
    image.release();
    // OpenCV counts bytes in int, hence the upper limit. The decoder's own reason is dropped; any
    // failure shows as an empty image below.
    if (bytes && count > 0 && count <= static_cast<std::size_t>(INT_MAX)) {
        std::string decodeError;
        DecodeBgrImage(std::vector<std::uint8_t>(bytes, bytes + count), image, decodeError);
    }
    if (image.empty()) {
        error = "Error: Empty input image.";
        return false;
    }
    if (!CreateDirectoryRecursive(ForwardSlashes(outputFolder), error))
        return false;
    error.clear();
    return openEvaluationFile(error) && writeChartInfo(copy, copy.ImageSection, error);
}

// Closes a file left from an earlier run first, so the handle is not lost. Append mode keeps the
// lines already in the file.
bool RecognitionOutput::openEvaluationFile(std::string& error)
{
    closeEvaluationFile();
    evaluationFile = OpenFileUtf8(JoinPath(outputFolder, "evaluation.txt").c_str(), "ab");
    if (!evaluationFile) {
        error = "Error: Cannot open the evaluation file.";
        return false;
    }
    error.clear();
    return true;
}

// Clearing the pointer makes a second call harmless, which the destructor depends on.
void RecognitionOutput::closeEvaluationFile()
{
    if (evaluationFile)
        std::fclose(evaluationFile);
    evaluationFile = nullptr;
}

// Does nothing while no file is open, so callers need not check; write failures are not reported.
void RecognitionOutput::writeEvaluationLine(std::string_view text, bool newline)
{
    if (!evaluationFile)
        return;
    WriteCrLf(evaluationFile, text);
    if (newline)
        WriteCrLf(evaluationFile, "\n");
}

// Goes to the section's input folder, not the output folder, and replaces the previous file.
bool RecognitionOutput::writeChartInfo(const ZudiruvTarget& copy, const ZudiruvImageSection& s, std::string& error)
{
    const std::string input = FieldText(s.inputFolder);
    const std::string path = JoinPath(input, "chart_info.txt");
    std::FILE* file = OpenFileUtf8(path.c_str(), "wb");
    if (!file) {
        error = "Error: Cannot open the chart_info file.";
        return false;
    }
    std::string text = "input directory: \n" + input + "\n" + "output directory: \n" + outputFolder + "\n"
        + "file name: \n" + path + "\n";
    text += Printf("number of patches X: \n%i\n", copy.Patches_X);
    text += Printf("number of patches Y: \n%i\n", copy.Patches_Y);
    text += Printf("target size X (mm): \n%.2f\n", copy.Target_Size_X);
    text += Printf("target size Y (mm): \n%.2f\n", copy.Target_Size_Y);
    text += Printf("resolution (mm/pixel): \n%.2f\n", s.resolution);
    text += "frame corners (pixel): \n";
    // The eight values are x, y pairs: index 5 prints as corner point 2 y.
    for (int i = 0; i < 8; ++i)
        text += Printf("corner point %i %c: %.2f\n", i / 2, i % 2 ? 'y' : 'x', static_cast<double>(s.frameCorners[i]));
    text += Printf("patch size X (mm):\n%.2f\n", copy.Patch_Size_X_mm);
    text += Printf("patch size Y (mm):\n%.2f\n", copy.Patch_Size_Y_mm);
    text += Printf("separator size X (mm):\n%.2f\n", copy.Separator_Size_X_mm);
    text += Printf("separator size Y (mm):\n%.2f\n", copy.Separator_Size_Y_mm);
    const bool wrote = WriteCrLf(file, text);
    // Buffered data may reach the disk only on closing, so a failed close counts as a failed
    // write. The file is closed even when writing failed.
    const bool closed = std::fclose(file) == 0;
    if (!wrote || !closed) {
        error = "Error: Cannot open the chart_info file.";
        return false;
    }
    error.clear();
    return true;
}

// With prefix "run", counter 3 and name "grid" the file is run_03_grid.jpg; without a prefix it is
// 03_grid.jpg. The counter advances even if the write fails, and that result is ignored.
void RecognitionOutput::writeDebugImage(const cv::Mat& image, std::string_view name)
{
    std::string file = debugImagePrefix.empty() ? std::string() : debugImagePrefix + "_";
    file += Printf("%02d_", debugImageCounter) + std::string(name) + ".jpg";
    ++debugImageCounter;
    writeJpegImage(image, JoinPath(outputFolder, file));
}

} // namespace kandrel::vision
