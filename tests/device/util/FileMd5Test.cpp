/*
 * Checks the MD5 text of files against published digests and against the system's md5sum command,
 * which serves as an independent reference. Both routes write content to a temporary folder and
 * hash it by path. A last test fixes what comes back when there is nothing to read.
 */
#include "util/FileMd5.h"
#include "util/Md5.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

using namespace kandrel;

namespace {

// Runs the command through the shell, so the path may hold spaces but no single quote. If the
// command yields no output the result is empty, and the comparison fails instead of passing
// unnoticed.
std::string Md5sum(const std::string& file)
{
    FILE* pipe = ::popen(("md5sum '" + file + "'").c_str(), "r");
    char line[256] = {};
    if (pipe) {
        if (!std::fgets(line, sizeof line, pipe))
            line[0] = '\0';
        ::pclose(pipe);
    }
    std::string digest = std::string(line).substr(0, 32);
    // The command prints lower case while the library gives upper case; the unsigned parameter
    // keeps toupper within its valid range.
    std::transform(digest.begin(), digest.end(), digest.begin(), [](unsigned char c) { return std::toupper(c); });
    return digest;
}

TEST(Md5, Rfc1321TestSuite)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    TempFolder tmp;
    for (const auto& [input, digest] : cases) {
        SCOPED_TRACE(input);
        TempFolder::Write(tmp.Path("f"), input);
        char text[kMd5TextSize];
        EXPECT_STREQ(FileMd5(tmp.Path("f").c_str(), text), digest.c_str());
    }
}

TEST(FileMd5, EqualsMd5sumUpperCased)
{
    TempFolder tmp;
    // Sizes around the 64-byte block and the 56-byte padding edge, and one larger than a read.
    for (std::size_t size : {55u, 56u, 63u, 64u, 65u, 1000u, 70000u}) {
        SCOPED_TRACE(size);
        std::string content(size, '\0');
        // The bytes depend on the size as well as the position: for 55 they begin 55, 186, 61.
        for (std::size_t i = 0; i < size; ++i)
            content[i] = static_cast<char>((i * 131 + size) & 0xFF);
        const std::string file = tmp.Path("data " + std::to_string(size) + ".bin");
        TempFolder::Write(file, content);
        char text[kMd5TextSize];
        EXPECT_EQ(std::string(FileMd5(file.c_str(), text)), Md5sum(file));
    }
}

TEST(FileMd5, EmptyPathAndMissingFile)
{
    // The old content shows that an empty or null path clears the buffer rather than leaving it
    // alone.
    char text[kMd5TextSize] = "junk";
    EXPECT_STREQ(FileMd5("", text), "");
    EXPECT_STREQ(FileMd5(nullptr, text), "");
    // A file that cannot be opened gives the digest of empty input, the same text as the first
    // case of the RFC suite.
    EXPECT_STREQ(FileMd5("/nonexistent/kandrel/file", text), "D41D8CD98F00B204E9800998ECF8427E");
}

} // namespace
