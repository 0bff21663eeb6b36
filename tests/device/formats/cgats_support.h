// Shared by the CGATS tests: a device object, targets with measured-looking patches, temporary
// folders and the independent Little CMS checker.
#pragma once

#include "object/ZudiruvOperations.h"
#include "formats/TargetRecord.h"
#include "formats/TargetText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace cgats_test {

inline std::unique_ptr<CZudiruvOperations> MakeDevice()
{
    auto device = std::make_unique<CZudiruvOperations>(nullptr);
    device->conditions.s_nIlluminant = 3; // D50
    device->conditions.s_nObserver = 0;   // 2 degrees
    device->measuring.MeasuringMode = 1;
    return device;
}

// A target record that releases its rows.
struct Target {
    ZudiruvTarget t{};
    ~Target() { kandrel::FreeTarget(&t); }
    ZudiruvData& Patch(int page, int line, int position)
    {
        return t.Row_Table[line + (page - 1) * t.Patches_Y][position];
    }
};

// A measured columns x lines x pages target: patch number n (0-based, row order) has a flat-ish
// spectrum, L* = n, densities n/10 and so on, so every value tells where it came from.
inline std::unique_ptr<Target> MakeTarget(CZudiruvOperations& device, int columns, int lines, int pages)
{
    auto target = std::make_unique<Target>();
    ZudiruvTarget& t = target->t;
    t.Patches_X = columns;
    t.Patches_Y = lines;
    t.Number_of_Pages = pages;
    t.Number_of_Patches = columns * lines * pages;
    t.Reflection = 1;
    t.Illuminant = 3;
    std::snprintf(t.Originator_Line, sizeof t.Originator_Line, "%-20s\"%s\"\r\n", "ORIGINATOR", "Tessora 1.0, Kandrel Version: 5.45");
    std::snprintf(t.Created_Text, sizeof t.Created_Text, "March 4, 2024  09:07");
    EXPECT_EQ(device.InitTarget(&t), 1);
    int n = 0;
    for (int page = 1; page <= pages; ++page)
        for (int line = 0; line < lines; ++line)
            for (int position = 0; position < columns; ++position, ++n) {
                ZudiruvData& d = target->Patch(page, line, position);
                for (int k = 0; k < ZUDIRUV_SPECTRUM_COUNT; ++k)
                    d.Spectrum[k] = 0.05 + 0.07 * n + 0.001 * k;
                d.Lab_L = n;
                d.Lab_a = n + 0.25;
                d.Lab_b = -n;
                d.XYZ[0] = 100 + n;
                d.XYZ[1] = 200 + n;
                d.XYZ[2] = 300 + n;
                for (int c = 0; c < 3; ++c) {
                    d.Density_A[c] = n / 10.0 + c;
                    d.Density_M[c] = n / 10.0 + 10 + c;
                }
                d.Density_Vis = n / 100.0;
                for (int k = 0; k < ZUDIRUV_PIXELS; ++k) {
                    d.Raw_Counts[k] = static_cast<uint32_t>(n * 1000 + k);
                    d.Dark_Counts[k] = static_cast<uint32_t>(n);
                    d.White_Counts[k] = 0xFFFFFFFFu; // printed as signed
                }
                for (int k = 0; k < ZUDIRUV_SPECTRUM_COUNT; ++k) {
                    d.Counts_10nm[k] = n + k;
                    d.White_10nm[k] = 1000.4 + k;
                }
                d.Measure_Time = -1;
            }
    return target;
}

inline std::filesystem::path TempDir()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps two test runs on one machine out of each other's files.
    auto dir = std::filesystem::temp_directory_path() / ("tessora-cgats-" + std::to_string(::getpid()))
               / (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Runs a command and returns its standard output; `status` gets its exit status.
inline std::string RunCommand(const std::string& command, int* status = nullptr)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    const int rc = ::pclose(pipe);
    if (status)
        *status = rc;
    return out;
}

// What the Little CMS checker saw in a file.
struct It8Dump {
    bool Loaded = false;
    int Sets = -1;
    std::string Sheet;
    std::vector<std::string> Fields;
    std::vector<std::vector<std::string>> Rows;
    std::vector<std::string> Properties; // "NAME=value"

    std::string Property(const std::string& name) const
    {
        for (const auto& p : Properties)
            if (p.rfind(name + "=", 0) == 0)
                return p.substr(name.size() + 1);
        return "<missing>";
    }
};

inline It8Dump DumpIt8(const std::filesystem::path& file)
{
    int status = 0;
    const std::string out = RunCommand(std::string(IT8DUMP_PATH) + " '" + file.string() + "'", &status);
    It8Dump dump;
    dump.Loaded = status == 0;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("field ", 0) == 0)
            dump.Fields.push_back(line.substr(6));
        else if (line.rfind("sheet ", 0) == 0)
            dump.Sheet = line.substr(6);
        else if (line.rfind("sets ", 0) == 0)
            dump.Sets = std::stoi(line.substr(5));
        else if (line.rfind("property ", 0) == 0)
            dump.Properties.push_back(line.substr(9));
        else if (line.rfind("row ", 0) == 0) {
            std::vector<std::string> cells;
            std::istringstream row(line.substr(4));
            std::string cell;
            while (std::getline(row, cell, '\t'))
                cells.push_back(cell);
            dump.Rows.push_back(cells);
        }
    }
    return dump;
}

} // namespace cgats_test
