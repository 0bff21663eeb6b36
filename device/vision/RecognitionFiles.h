// The recognition folder tree and the files every recognizer writes there: the evaluation log,
// the chart information and the debug images. Text files are written with CR LF line ends.
#pragma once

#include "kandrel/records.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace cv {
class Mat;
}

namespace kandrel::vision {

// The job folder: the parent of the input folder, else the job's or the default job's folder
// under the working path.
std::string RecognitionJobFolder(const ZudiruvTarget& target, const std::string& workingPath);
// Where all recognizer output goes: <job folder>/Output/image.
std::string RecognitionOutputFolder(const ZudiruvTarget& target, const std::string& workingPath);

// Writes `text` with every "\n" as CR LF; false when the write failed.
bool WriteCrLf(std::FILE* file, std::string_view text);

// The output of the rigid and the auto-positioning-lines recognizers.
struct RecognitionOutput {
    std::string outputFolder;
    std::FILE* evaluationFile = nullptr;
    bool debugImages = false;
    int debugImageCounter = 0;
    std::string debugImagePrefix;

    RecognitionOutput() = default;
    ~RecognitionOutput();
    RecognitionOutput(const RecognitionOutput&) = delete;
    RecognitionOutput& operator=(const RecognitionOutput&) = delete;

    // The start of a rigid or lines run: the image decoded (one channel made BGR), the output folder
    // made, the evaluation file opened and chart_info.txt written; false with the error text.
    bool startRun(const ZudiruvTarget& copy, const std::uint8_t* bytes, std::size_t count, cv::Mat& image,
                  std::string& error);
    // Opens <output folder>/evaluation.txt for appending.
    bool openEvaluationFile(std::string& error);
    void closeEvaluationFile();
    void writeEvaluationLine(std::string_view text, bool newline);
    // Writes <input folder>/chart_info.txt from the recognition copy (X and Y exchanged).
    bool writeChartInfo(const ZudiruvTarget& copy, const ZudiruvImageSection& section, std::string& error);
    // Writes <output folder>/<prefix>_<counter, two digits at least>_<name>.jpg; the counter
    // advances also when the write fails.
    void writeDebugImage(const cv::Mat& image, std::string_view name);
};

} // namespace kandrel::vision
