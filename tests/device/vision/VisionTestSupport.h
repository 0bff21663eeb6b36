// Helpers of the camera tests: a scratch folder, the image generator, whole-file reads and runs of
// independent tools.
#pragma once

#include "kandrel/camera.h"
#include "kandrel/target.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tessora::test {

inline std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Output of a command line (standard output only), and its exit status.
inline std::string RunTool(const std::string& command, int* status = nullptr)
{
    std::string output;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
        const int rc = ::pclose(pipe);
        if (status)
            *status = rc;
    }
    return output;
}

// Runs tests/support/camera_images.py with the given arguments; true when it succeeded.
inline bool MakeImages(const std::string& arguments)
{
    int status = -1;
    RunTool("/usr/bin/python3 " TESSORA_SOURCE_DIR "/tests/support/camera_images.py " + arguments + " 2>&1", &status);
    return status == 0;
}

class ScratchFolder {
public:
    ScratchFolder()
    {
        char name[] = "/tmp/kandrel-vision-XXXXXX";
        path = ::mkdtemp(name) ? name : "";
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

// A one-page target whose recognition copy matches a generated chart of `rows` x `cols` patches:
// the camera sees the target turned, so the job's columns are the image's rows; 8 mm patches,
// 1.5 mm separators, the image section reset to <input folder>/image.jpg at `resolution` with the
// image-to-table `affine`. False when the record could not be laid out.
inline bool PrepareChartTarget(ZudiruvTarget& t, ZudiruvDevice device, int rows, int cols, double resolution,
                               const double affine[6])
{
    Zudiruv_ResetImage_d(&t, device);
    t.Patches_X = rows;
    t.Patches_Y = cols;
    t.Number_of_Pages = 1;
    t.Current_Page = 1;
    t.Patch_Size_X_mm = t.Patch_Size_Y_mm = 8.0;
    t.Separator_Size_X_mm = t.Separator_Size_Y_mm = 1.5;
    const bool laid = Zudiruv_InitTarget_d(&t, device) == 1;
    ZudiruvImageSection& s = t.ImageSection;
    s.resolution = resolution;
    s.imageMode = 2;
    std::snprintf(s.imageFileName, sizeof s.imageFileName, "image.jpg");
    std::copy(affine, affine + 6, s.affineTrans);
    return laid;
}

// A chart drawn by the generator (`kind` "grid" or "lines", with its arguments) as
// <folder>/Input/image.jpg, and a target prepared for it as above. Returns the generator's truth.
inline Json::Value GeneratedChart(const std::string& folder, const std::string& kind, int rows, int cols,
                                  const std::string& arguments, double resolution, const double affine[6],
                                  ZudiruvTarget& t, ZudiruvDevice device)
{
    std::filesystem::create_directories(folder + "/Input");
    EXPECT_TRUE(MakeImages(kind + " " + folder + "/Input/image.jpg --rows " + std::to_string(rows) + " --cols "
                           + std::to_string(cols) + " --resolution " + std::to_string(resolution) + " " + arguments));
    Json::Value truth;
    std::istringstream(ReadWhole(folder + "/Input/image.json")) >> truth;
    EXPECT_TRUE(PrepareChartTarget(t, device, rows, cols, resolution, affine));
    return truth;
}

} // namespace tessora::test
