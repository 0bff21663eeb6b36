// A device object and a scratch folder for tests that parse target texts.
#pragma once

#include "object/ZudiruvOperations.h"
#include "kandrel/target.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

// Gives each test a device object, a zeroed target record and a scratch folder of its own. Write
// puts a text into the folder; Parse and ParsePath run a file through the device, return the
// parser's result and leave the error number in reported. SetUp clears the record before the test
// body runs, and TearDown hands it back to the library before the folder is deleted.
class TargetTextTest : public testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps parallel runs apart. Names of parameterised tests contain slashes,
        // so the path can be several folders deep and needs create_directories.
        folder = std::filesystem::temp_directory_path()
                 / ("kandrel-target-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::memset(target.get(), 0, sizeof *target);
    }
    void TearDown() override
    {
        Zudiruv_FreeTarget(target.get());
        std::filesystem::remove_all(folder);
    }

    std::string Write(const std::string& name, const std::string& text)
    {
        const auto path = folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // Parses `text` as a job file; the error number reported meanwhile lands in `reported`.
    int Parse(const std::string& text, const std::string& name = "job.txt")
    {
        return ParsePath(Write(name, text));
    }
    int ParsePath(const std::string& path)
    {
        // The device keeps its last error, so an earlier parse's number would otherwise be taken
        // for this one's.
        device->run.nLastError = 0;
        const int result = device->ParseFile(target.get(), path.c_str());
        reported = device->run.nLastError;
        return result;
    }

    std::filesystem::path folder;
    std::unique_ptr<CZudiruvOperations> device = std::make_unique<CZudiruvOperations>(nullptr);
    std::unique_ptr<ZudiruvTarget> target = std::make_unique<ZudiruvTarget>();
    int reported = 0;
};
