// The instrument texts of the CGATS headers: INSTRUMENTATION and QUENVARI_INFO_0.
#include "formats/InstrumentInfo.h"

#include "object/ZudiruvOperations.h"
#include "formats/CgatsText.h"

#include <string>
#include <string_view>

std::string_view kandrel::UnitSerialNumber(const CZudiruvOperations& device)
{
    const std::string_view told = kandrel::FieldText(device.identity.s_pSerialNumber2);
    return told.empty() ? kandrel::FieldText(device.identity.s_pSerialNumber) : told;
}

int CZudiruvOperations::SetInstrumentInfo(ZudiruvTarget* target)
{
    using kandrel::FieldText;
    if (!target)
        return 0;
    // Model (with its firmware), serial, module and the unit's own versions: a network unit's
    // version text lists its units but not the unit itself. A unit before firmware 4.00 tells
    // neither serial nor module number: its parameter block's serial names it, once, and no
    // empty module number is written.
    const std::string_view serial = kandrel::UnitSerialNumber(*this);
    const std::string_view module = FieldText(identity.s_pModulNumber);
    const std::string_view other =
        Protocol.Caps.networkUnit ? FieldText(identity.s_pInstrumentVersion) : FieldText(identity.s_pSerialNumber);
    std::string info(FieldText(identity.s_pModel));
    info += ",SN=";
    info += serial;
    if (!module.empty()) {
        info += ",MN=";
        info += module;
    }
    if (!other.empty() && other != serial) {
        info += ',';
        info += other;
    }
    kandrel::SetFieldText(target->Instrument_Info, info);

    std::string mode = measuring.MeasuringMode != 0 ? "Mode=Reflection" : "Mode=Transmission";
    if (Protocol.Caps.conditionsInHeader) {
        if (target->Measurement_Condition <= 3)
            mode += ",Measurement Condition=M" + std::to_string(target->Measurement_Condition);
        else
            mode += ",Measurement Condition=Custom";
    }
    mode += ",Aperture=";
    kandrel::AppendFixed(mode, target->Aperture_mm, 0);
    mode += ",IntegrationTime=" + std::to_string(measuring.s_nIntTime);
    kandrel::SetFieldText(target->Info_0, mode);
    return 1;
}
