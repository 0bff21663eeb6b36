// Fuzz target of the handheld-file reader: any bytes as a unit's measurement file.
#include "object/ZudiruvOperations.h"
#include "formats/NoxFileReader.h"
#include "formats/TargetRecord.h"
#include "formats/TargetText.h"

#include <cstdint>
#include <cstdio>
#include <memory>

// Feeds arbitrary bytes to the handheld-file reader through a stream in memory. The device is
// created once and kept for all inputs, while each input gets a new target, which is preset before
// reading and freed afterwards.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CZudiruvOperations* device = new CZudiruvOperations(nullptr);
    if (size == 0)
        return 0;
    std::FILE* file = ::fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!file)
        return 0;
    auto target = std::make_unique<ZudiruvTarget>();
    device->ParseFile(target.get(), nullptr);
    kandrel::ReadNoxStream(*device, *target, file, "fuzz");
    std::fclose(file);
    // Releases what the reader attached to the record; the unique_ptr frees only the record
    // itself.
    kandrel::FreeTarget(target.get());
    return 0;
}
