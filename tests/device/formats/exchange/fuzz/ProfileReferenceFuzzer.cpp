// Fuzz target of the profile merge's reference reader: any bytes as a reference chart. A reference it
// takes gives every row its device cells, as many as it has device columns, without a crash, a leak
// or a sanitizer report; one it refuses says why.
#include "formats/ProfileReference.h"

#include "../../../../support/FuzzInput.h"

#include <cstdint>
#include <string>

using tessora::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kandrel::ProfileReference reference;
    if (!reference.Read(std::string(reinterpret_cast<const char*>(data), size))) {
        require(!reference.Fault().empty(), "a refused reference says why");
        return 0;
    }
    const std::size_t devices = reference.DeviceCount();
    require(kandrel::CgatsCells(reference.DeviceNames(), devices).size() >= devices, "every device column named");
    for (const auto& row : reference.Rows()) {
        const std::string cells = reference.DeviceCells(row);
        require(devices == 0 || !cells.empty(), "a taken row has its device cells");
        for (const std::string_view cell : kandrel::CgatsCells(cells, devices))
            require(kandrel::IsCgatsNumber(cell), "every device cell is a number as the merged file takes it");
        (void)reference.SampleId(row);
        (void)reference.SampleName(row);
    }
    return 0;
}
