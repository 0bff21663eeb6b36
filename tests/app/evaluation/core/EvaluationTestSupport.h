// Builders for the evaluation tests: target records with patch rows, references from CGATS text,
// temporary folders.
#pragma once

#include "evaluationcore/ReferenceFile.h"

#include "kandrel/target.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace evaltest {

// A target record that owns its rows.
struct Target {
    // Value-initialised, so that fields the constructor does not set are zero when
    // Zudiruv_InitTarget sees the record.
    ZudiruvTarget record{};
    // A negative patch count means a full grid: 10 columns, 5 rows and 2 pages give 100 patches.
    // The sizes must be set before Zudiruv_InitTarget. A constructor cannot use ASSERT, so a
    // failed allocation is reported but the object still exists.
    Target(int columns, int rows, int pages, int patches = -1)
    {
        record.Patches_X = columns;
        record.Patches_Y = rows;
        record.Number_of_Pages = pages;
        record.Number_of_Patches = patches < 0 ? columns * rows * pages : patches;
        EXPECT_EQ(Zudiruv_InitTarget(&record), 1);
    }
    ~Target() { Zudiruv_FreeTarget(&record); }
    // A copy would hold the same row table, and both destructors would free it.
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    // Rows count on through the pages: with 2 rows a page, row 4 is the first row of page 3.
    ZudiruvData& patch(long long row, int column) { return record.Row_Table[row][column]; }
    // Row-wise patch index over the row table.
    ZudiruvData& patch(int index) { return patch(index / record.Patches_X, index % record.Patches_X); }
    void setLab(int index, double L, double a, double b)
    {
        ZudiruvData& p = patch(index);
        p.Lab_L = L;
        p.Lab_a = a;
        p.Lab_b = b;
    }
};

struct TempDir {
    std::filesystem::path path;
    TempDir()
    {
        // mkdtemp writes the final name over the X characters, so the pattern must be a writable
        // array and not a literal.
        char pattern[] = "/tmp/evaltest-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string file(const std::string& name) const { return (path / name).string(); }
    std::string write(const std::string& name, const std::string& bytes) const
    {
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before its path is returned.
        std::ofstream(file(name), std::ios::binary) << bytes;
        return file(name);
    }
};

inline std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Output of a command, with its exit status.
inline std::string run(const std::string& command, int* status = nullptr)
{
    // When popen fails the result is empty and the status is left alone, which is why callers
    // start it at -1.
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        // pclose waits for the command to end and must follow the read loop, or a command with
        // much output could be cut off.
        const int rc = pclose(pipe);
        if (status)
            *status = WEXITSTATUS(rc);
    }
    return out;
}

inline std::unique_ptr<ReferenceFile> loadReference(const TempDir& dir, const std::string& name, const std::string& text)
{
    // The reference is returned even when loading fails, since ASSERT cannot be used in a function
    // with a return value; the failure is recorded under the file's name.
    auto reference = std::make_unique<ReferenceFile>();
    EXPECT_TRUE(reference->load(dir.write(name, text))) << name;
    return reference;
}

} // namespace evaltest
