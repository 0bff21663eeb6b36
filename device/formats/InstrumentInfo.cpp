// The instrument texts of the CGATS headers: INSTRUMENTATION and QUENVARI_INFO_0.
#include "object/ZudiruvOperations.h"
#include "formats/CgatsText.h"

#include <string>

// Builds both texts afresh from the current identity, measuring state and target and returns 1; a
// null target gives 0. Nothing keeps the texts in step, so call it again after the condition,
// aperture or integration time changes.
int CZudiruvOperations::SetInstrumentInfo(ZudiruvTarget* target)
{
    using kandrel::FieldText;
    if (!target)
        return 0;
    // A network unit is described by its version text alone, other devices by a comma-separated
    // list.
    if (Protocol.Caps.networkUnit) {
        kandrel::SetFieldText(target->Instrument_Info, FieldText(identity.s_pInstrumentVersion));
    } else {
        std::string info(FieldText(identity.s_pModel));
        info += ",SN=";
        info += FieldText(identity.s_pSerialNumber2);
        info += ",MN=";
        info += FieldText(identity.s_pModulNumber);
        info += ',';
        info += FieldText(identity.s_pSerialNumber);
        kandrel::SetFieldText(target->Instrument_Info, info);
    }

    std::string mode = measuring.MeasuringMode != 0 ? "Mode=Reflection" : "Mode=Transmission";
    if (Protocol.Caps.conditionsInHeader) {
        // Condition 2 gives "M2"; anything above 3 is written as Custom.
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
