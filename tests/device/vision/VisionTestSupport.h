// Helpers of the camera tests: a scratch folder, the image generator, whole-file reads and runs of
// independent tools.
#pragma once

#include <gtest/gtest.h>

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

} // namespace tessora::test
