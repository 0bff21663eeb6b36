// Fuzz target of the readers of reference charts in the device library: any bytes as a reference chart.
// The profile merge's reader: a reference it takes gives every row its device cells, as many as it has
// device columns and each a number (a quoted one without its quotes); one it refuses says why. The CxF3
// file's reader of the same reference: each row's values are as many as its colour space holds, each a
// number; a row without values (one beyond a percentage) or a reference refused is told. The pairing of its rows with the patches of
// a Cromanet chart gives each row at most one patch of the chart, that patch back the row. Neither
// crashes, leaks or draws a sanitizer report.
#include "formats/CxfDeviceValues.h"
#include "formats/ProfileReference.h"

#include "../../../../support/FuzzInput.h"

#include <cstdint>
#include <string>

using tessora::fuzz::require;

namespace {

void ReadForTheCxfFile(const std::uint8_t* data, std::size_t size)
{
    kandrel::CxfDeviceValues values;
    const std::string fault = values.Take(std::string(reinterpret_cast<const char*>(data), size));
    using Space = kandrel::CxfDeviceValues::Space;
    const std::size_t spots = values.spots().size();
    const std::size_t wanted = values.space() == Space::Rgb ? 3 : values.space() == Space::Custom ? spots : 4 + spots;
    require(values.space() != Space::CmykPlusN || spots > 0, "CMYK with colorants names them");
    for (std::size_t row = 0; row < values.size(); ++row) {
        const std::vector<std::string>* cells = values.ValuesOf(row, {}, false);
        if (!cells) {
            require(!fault.empty(), "a row without values is told");
            continue; // a value beyond a percentage
        }
        require(cells->size() == wanted, "a row holds the values of its colour space");
        for (const std::string& cell : *cells)
            require(kandrel::IsCgatsNumber(cell), "every device value is a number");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ReadForTheCxfFile(data, size);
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
            require(kandrel::IsCgatsNumber(kandrel::CgatsCellText(cell)), "every device cell is a number as the merged file takes it");
        (void)reference.SampleId(row);
        (void)reference.SampleName(row);
    }
    for (const kandrel::ChartGrid chart : {kandrel::ChartGrid{10, 5, 1, 50}, kandrel::ChartGrid{3, 2, 2, 10}}) {
        const kandrel::ReferencePairing pairing = reference.PairWith("DuPont Cromanet CS", chart);
        for (std::size_t row = 0; row < reference.Rows().size(); ++row) {
            const long long patch = pairing.PatchOfRow(row);
            require(patch < chart.Patches(), "a row's patch lies on the chart");
            require(patch < 0 || pairing.RowOfPatch(patch) == static_cast<std::ptrdiff_t>(row), "a row's patch takes it back");
        }
    }
    return 0;
}
