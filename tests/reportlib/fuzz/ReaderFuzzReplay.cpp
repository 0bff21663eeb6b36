// Replays the checked-in corpus of one reader's fuzz target under the normal and sanitizer builds.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Passes the bytes of each file in the KANDRELVLT_CORPUS folder to the linked fuzz target, in this
// process, and expects 0 back.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

TEST(ReportLibraryFuzzCorpus, EveryInputPasses)
{
    const std::filesystem::path corpus = std::filesystem::path(TESSORA_SOURCE_DIR) / "tests/reportlib/fuzz/corpus" / KANDRELVLT_CORPUS;
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // Adds the input's file name to a failure reported in this round.
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
        ++inputs;
    }
    // At least four inputs must have run, so an empty folder fails.
    EXPECT_GT(inputs, 3);
}
