// Fuzz target of the native measurement file reader: any bytes either load or fail cleanly.
#include "evaluationcore/NativeMeasurementFile.h"

#include "kandrel/target.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

// Each input goes into a temporary file, since the loader takes a path, and is loaded twice, with
// updateOnly off and on, into a fresh target that is initialised before and freed after.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    char path[] = "/tmp/native-fuzz-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return 0;
    // After a short write the file would not hold the fuzzer's input, so loading is skipped.
    const bool written = write(fd, data, size) == static_cast<ssize_t>(size);
    close(fd);
    if (written) {
        for (bool updateOnly : {false, true}) {
            ZudiruvTarget target{};
            target.Patches_X = target.Patches_Y = target.Number_of_Pages = 2;
            Zudiruv_InitTarget(&target);
            NativeMeasurementFile::load(path, target, updateOnly, [](bool, const std::string&, int& version) {
                version = 2;
                return true;
            });
            Zudiruv_FreeTarget(&target);
        }
    }
    std::remove(path);
    return 0;
}
