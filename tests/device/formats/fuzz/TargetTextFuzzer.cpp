// Fuzz target of the target text reader: any input must parse without a crash, a leak or a
// sanitizer report, into a target whose rows match its geometry. Writing a parsed target back and
// reading it again is the job-file fuzz program's (tests/app/fuzz), where the writer lives.
#include "object/ZudiruvOperations.h"
#include "formats/TargetRecord.h"
#include "kandrel/target.h"

#include "../../../support/FuzzInput.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Hands `text` to ParseFile as a file that lives in memory only.
int ParseText(CZudiruvOperations& device, ZudiruvTarget& target, const void* text, std::size_t size)
{
    const int fd = ::memfd_create("target-text", 0);
    if (fd < 0)
        std::abort();
    if (size && ::write(fd, text, size) != static_cast<ssize_t>(size))
        std::abort();
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    const int result = device.ParseFile(&target, path.c_str());
    ::close(fd);
    return result;
}


} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Small targets keep each run fast; the limit itself is tested elsewhere.
    static const bool limited = (kandrel::MaxTargetPatches() = 400, true);
    static CZudiruvOperations* const device = new CZudiruvOperations(nullptr);
    (void)limited;

    auto target = std::make_unique<ZudiruvTarget>();
    std::memset(target.get(), 0, sizeof *target);
    if (ParseText(*device, *target, data, size)) {
        const ZudiruvTarget& t = *target;
        tessora::fuzz::require(t.Alloc_Columns == t.Patches_X && t.Alloc_Rows == t.Patches_Y && t.Alloc_Pages == t.Number_of_Pages,
                "allocation matches the geometry");
        tessora::fuzz::require(t.Number_of_Patches >= 1 && t.Number_of_Patches <= t.Alloc_Patches, "patch count within the target");
        // Every patch is there: touch the last byte of the last one.
        ZudiruvData* last = kandrel::TargetPatch(t, std::int64_t{t.Patches_Y} * t.Number_of_Pages - 1, t.Patches_X - 1);
        tessora::fuzz::require(last != nullptr, "last patch allocated");
        last->d[ZUDIRUV_DATA_DOUBLES - 1] = 1.0;
        Zudiruv_TargetMirror(target.get(), 1);
    }
    Zudiruv_FreeTarget(target.get());
    return 0;
}
