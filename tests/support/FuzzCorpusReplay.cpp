// Replays the checked-in corpus of a fuzz target with the normal compiler (and under the sanitizer
// preset): every file of each folder named on the command line goes through the target once.
// usage: <replay program> <corpus folder>... ; fails when an input is refused (the target returns
// other than 0) or no input was found.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv)
{
    int files = 0;
    int refused = 0;
    for (int k = 1; k < argc; ++k)
        for (const auto& entry : std::filesystem::directory_iterator(argv[k])) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()) != 0) {
                std::fprintf(stderr, "refused: %s\n", entry.path().c_str());
                ++refused;
            }
            ++files;
        }
    std::printf("replayed %d inputs\n", files);
    return files > 0 && refused == 0 ? 0 : 1;
}
