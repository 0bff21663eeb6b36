// Identifying the instrument from its "GV" reply and reading the unit versions of modular units.
#include "object/ZudiruvOperations.h"
#include "control/ModelTable.h"
#include "control/ParameterBlocks.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr int kReplyError = 4;
constexpr int kReplyData = 100;

// Copies up to the first carriage return, cuts to size - 1 and terminates. "ABC\rX" with size 3
// becomes "AB". The size must be at least 1, as size - 1 would wrap at 0.
void CopyLine(char* destination, std::size_t size, std::string_view text)
{
    text = text.substr(0, text.find('\r'));
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(destination, text.data(), n);
    destination[n] = 0;
}

} // namespace

// Returns the firmware version, 0 when no usable answer came, or -1 for the reply "ERROR 1", which
// callers report as a detached spectral unit. The defaults go in first, so a failed attempt leaves
// the model text "ERROR" rather than the last instrument's.
int CMeasuringProtocol::IdentifyModel()
{
    namespace m = kandrel::models;
    CZudiruvOperations& d = *Owner;
    d.measuring.s_bT_Mode = 1;
    d.measuring.s_bR_Mode = 1;
    nFirmwareVersion = 0;
    nModelCode = 0;
    bTableCommands = 1;
    std::snprintf(VersionLine, sizeof VersionLine, "ERROR");
    std::snprintf(d.identity.s_pModel, sizeof d.identity.s_pModel, "ERROR");
    ResolveCapabilities();

    std::string line;
    // At most three tries, 0 to 2, with the cancel flag read before each. A failed send uses up a
    // try as well.
    for (int attempt = 0;; ++attempt) {
        if (d.run.s_bCancel)
            return 0;
        if (SendString("GV\r")) {
            const int code = WaitFor(2, 0);
            if (code == kReplyData) {
                line.assign(d.linkSettings.s_RxBuffer, strnlen(d.linkSettings.s_RxBuffer, 255));
                break;
            }
            if (code == kReplyError && std::strstr(d.linkSettings.s_RxBuffer, "ERROR 1"))
                return -1;
        }
        if (attempt == 2)
            return 0;
    }

    const m::Identity id = m::Classify(line);
    if (id.bootManager) {
        CopyLine(d.identity.s_pModel, 300, line);
        ResolveCapabilities();
        // The boot manager sends its version in a second message, so another wait is needed. An
        // unreadable version becomes 0, which callers take as no answer.
        if (WaitFor(2, 0) != kReplyData || !std::strstr(d.linkSettings.s_RxBuffer, "Version"))
            return 0;
        nFirmwareVersion = std::max(m::ParseBootVersion(d.linkSettings.s_RxBuffer), 0);
        ResolveCapabilities();
        return nFirmwareVersion;
    }
    const int firmware = m::FirmwareOf(line, id);
    if (firmware < 0)
        return 0;
    nFirmwareVersion = firmware;
    bTableCommands = id.tableCommands ? 1 : 0;
    d.measuring.s_bT_Mode = id.transmission ? 1 : 0;
    d.measuring.s_bR_Mode = id.reflection ? 1 : 0;
    // Set but never cleared here; InitCore clears it before identifying.
    if (id.extrapolate)
        d.corrections.s_Extrapolate = 1;
    CopyLine(VersionLine, sizeof VersionLine, line);
    CopyLine(d.identity.s_pModel, sizeof d.identity.s_pModel, line);
    nModelCode = id.modelCode;
    // Must follow the model text, firmware and model code, from which the capabilities are worked
    // out; the tests below read the new ones.
    ResolveCapabilities();
    if (Caps.writePause)
        nWritePauseMs = 20;
    SendString("\r");

    if (Caps.spectralUnitCheck) {
        if (!ReadInstrumentVersions())
            return 0;
        const auto spectral = UnitVersions.find(m::SpectralUnit);
        if (!Caps.vqFamily || spectral == UnitVersions.end() || spectral->second < 0)
            return 0;
    }
    return nFirmwareVersion;
}

// Has to be called again whenever one of its three inputs changes. Without an owner the
// capabilities fall back to their defaults.
void CMeasuringProtocol::ResolveCapabilities()
{
    if (!Owner) {
        Caps = kandrel::Capabilities{};
        return;
    }
    const std::string_view model(Owner->identity.s_pModel, strnlen(Owner->identity.s_pModel, sizeof Owner->identity.s_pModel));
    Caps = kandrel::models::Resolve(model, nFirmwareVersion, nModelCode);
}

int CMeasuringProtocol::ReadInstrumentVersions()
{
    namespace m = kandrel::models;
    CZudiruvOperations& d = *Owner;
    if (!Caps.vqFamily)
        return 0;
    // Cleared before asking, so a unit removed since the last read does not keep its old version.
    // Outside the vq family the map is left as it was.
    for (int unit = 0; unit < 4; ++unit)
        UnitVersions[unit] = -1;
    if (SendAndWait("GIV\r", 0, 30, 1) == 0)
        return 0;
    const std::string reply(d.linkSettings.s_RxBuffer);
    kandrel::ForEachLine(reply, [&](std::string_view line) {
        const int unit = m::UnitOfLine(line);
        if (unit < 0)
            return;
        // An unreadable version leaves the unit at -1, so a return of 1 means that a reply came,
        // not that a unit is present.
        const int version = m::ParseVersionField(line, true, true);
        if (version >= 0)
            UnitVersions[unit] = version;
    });
    return 1;
}
