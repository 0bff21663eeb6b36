// SPD files: the device's whole current patch record saved to and restored from a numbered slot in
// the data folder.
#include "object/ZudiruvOperations.h"
#include "util/Utf8Files.h"
#include "formats/ExportText.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// "<data folder>/SPD02_<second serial>_<module>_<slot>.BIN"; empty when the instrument's names would
// lead out of the data folder.
std::string SpdPath(const CZudiruvOperations& d, int slot)
{
    kandrel::ExportText name;
    name.Append("SPD%02i_%s_%s_%02i.BIN", 2, d.identity.s_pSerialNumber2, d.identity.s_pModulNumber, slot);
    const std::string& file = name.Data();
    if (file.find_first_of("/\\") != std::string::npos || file.find("..") != std::string::npos)
        return {};
    return std::string(d.paths.s_pZudiruvPath) + "/" + file;
}

} // namespace

int CZudiruvOperations::SaveZudiruvdata(int slot)
{
    const std::string path = SpdPath(*this, slot);
    if (path.empty())
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(&measuring.s_ZudiruvData), sizeof measuring.s_ZudiruvData);
    return kandrel::WriteWholeFile(path, bytes) == 0 ? 1 : 0;
}

int CZudiruvOperations::LoadZudiruvdata(int slot)
{
    const std::string path = SpdPath(*this, slot);
    if (path.empty())
        return 0;
    std::FILE* f = kandrel::OpenFileUtf8(path.c_str(), "rb");
    if (!f)
        return 0;
    // A short file leaves the current record as it was.
    ZudiruvData loaded;
    const std::size_t read = std::fread(&loaded, 1, sizeof loaded, f);
    std::fclose(f);
    if (read != sizeof loaded)
        return 0;
    std::memcpy(&measuring.s_ZudiruvData, &loaded, sizeof loaded);
    return 1;
}
