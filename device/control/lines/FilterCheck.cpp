// The filter prompts: a first pass asks the operator to change a filter, a second pass after the
// new calibration says which way the measurement continues.
#include "control/FilterCheck.h"

#include "object/ErrorCatalogue.h"
#include "object/ErrorReport.h"
#include "object/Library.h"
#include "object/ZudiruvOperations.h"

#include <string>

namespace kandrel::lines {

namespace {

// Compares the mounted filters with the target's measurement condition and picks at most one
// message per pass. FilterCheck runs the first selection, reports its message, calibrates, then
// runs the second selection on the filter states as they stand after that calibration. Both
// selections test the UV cut before the polarisation filter, so their order decides which message
// wins. A filter state other than 0 or 1 triggers no message by itself.
const ErrorMessage* FirstPass(int condition, int uvCut, int polFilter, bool columnScan)
{
    if (uvCut == 0 && condition == 2) {
        if (polFilter != 0)
            return columnScan ? &err::M2NeedsUvCutPolMountedOk : &err::M2NeedsUvCutPolMounted;
        return columnScan ? &err::M2NeedsUvCutOk : &err::M2NeedsUvCut;
    }
    // With condition 3, uvCut 1 and polFilter 0 this returns first, so the missing polarisation
    // filter is not mentioned in this pass.
    if (uvCut == 1 && condition != 2)
        return &err::UvCutDetected;
    if (polFilter == 0 && condition == 3)
        return columnScan ? &err::M3NeedsPolFilterLf : &err::M3NeedsPolFilter;
    if (polFilter == 1 && condition != 3)
        return &err::PolFilterMightBeMounted;
    return nullptr;
}

const ErrorMessage* SecondPass(int condition, int uvCut, int polFilter, bool columnScan)
{
    if (uvCut == 0 && condition == 2)
        return &err::M2WithoutUvCut;
    if (uvCut == 1 && condition != 2)
        return &err::ContinuedWithUvCut;
    if (polFilter == 0 && condition == 3)
        return &err::M3WithoutPolFilter;
    if (polFilter == 1 && condition != 3)
        return columnScan ? &err::ContinuedWithPolFilterLf : &err::ContinuedWithPolFilter;
    return nullptr;
}

} // namespace

int FilterCheck(CZudiruvOperations& d, const ZudiruvTarget& t, bool columnScan)
{
    // The null test must stay first, because the next operand reads through the global instance.
    if (!GlobalDeviceInstance || GlobalDeviceInstance->conditions.s_bMeasurementConditionWarnings == 0 ||
        d.measuring.MeasuringMode != 1 || !(columnScan ? d.Protocol.Caps.filterPromptsInColumns : d.Protocol.Caps.filterPrompts))
        return 0;
    const int c = t.Measurement_Condition;
    const std::string text = std::to_string(c);
    const ErrorMessage* prompt = FirstPass(c, d.conditions.s_nUVCut, d.conditions.s_nPolFilter, columnScan);
    if (!prompt)
        return 0;
    Report(d.Protocol, *prompt, {text.c_str(), text.c_str()});
    d.Calibrate();
    // The filter states are read from the device again here, since Calibrate ran after the first
    // reading of them.
    if (const ErrorMessage* after = SecondPass(c, d.conditions.s_nUVCut, d.conditions.s_nPolFilter, columnScan))
        Report(d.Protocol, *after, {text.c_str()});
    return 1;
}

} // namespace kandrel::lines
