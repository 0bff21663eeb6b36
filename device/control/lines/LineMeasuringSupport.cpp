// Shared steps of the line and target measuring drivers.
#include "control/LineMeasuring.h"

#include "object/DebugMessage.h"
#include "object/ZudiruvOperations.h"
#include "formats/TargetRecord.h"
#include "util/CLocaleScope.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace kandrel::lines {

// Holds the steps the drivers share: resetting and filling the target's counters, storing and
// reporting patches, moving settings between target and device, and averaging readings. Settings
// flow mostly from the target to the device, with the aperture read back. Refused readings are
// counted on the protocol and reach the target only when CopyLinkErrors is called.
void ClearPositionCorrections(ZudiruvTarget& t)
{
    // Only the four position corrections are cleared; the invalid-line, resent and refused counts
    // from index 4 on survive.
    std::fill(t.Line_Statistics, t.Line_Statistics + 4, 0);
}

// Page 3 with 30 rows starts at row 60. Pages below 1 are treated as the first, so the base does
// not turn negative for them.
int RowBase(const ZudiruvTarget& t)
{
    return (std::max(t.Current_Page, 1) - 1) * t.Patches_Y;
}

bool StorePatch(ZudiruvTarget& t, int rowIndex, int column, const ZudiruvData& record)
{
    if (column < 0 || column >= t.Patches_X || rowIndex < 0)
        return false;
    ZudiruvData* patch = TargetPatch(t, rowIndex, column);
    if (!patch)
        return false;
    // The caller may pass the patch itself; then only the time below is renewed. The time has to
    // follow the copy, which would overwrite it.
    if (patch != &record)
        *patch = record;
    // The patch's own date: the exports give it as the time it was measured.
    patch->Measure_Time = static_cast<std::int32_t>(std::time(nullptr));
    return true;
}

void Progress(CZudiruvOperations& d, int row, int column)
{
    if (d.handlers.Progressor)
        d.handlers.Progressor(row, column);
}

void Trace(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    {
        // The locale scope closes before the handler is called, so it covers the formatting alone.
        // Text beyond 511 characters is cut off.
        const kandrel::CLocaleScope cLocale;
        std::vsnprintf(text, sizeof text, format, args);
    }
    va_end(args);
    DebugMessage(text);
}

void DropReading(CZudiruvOperations& d, int index)
{
    ++d.Protocol.nReceiveErrorCount;
    Trace("Reading %i outside the line dropped\n", index);
}

void ApplyTargetSettings(CZudiruvOperations& d, ZudiruvTarget& t, bool illuminantAfterLightBox)
{
    if (t.Observer != d.conditions.s_nObserver) {
        d.conditions.s_nObserver = t.Observer;
        d.SetParameter(18, t.Observer);
    }
    const auto illuminant = [&] {
        if (t.Illuminant != d.conditions.s_nIlluminant) {
            d.conditions.s_nIlluminant = t.Illuminant;
            d.SetParameter(17, t.Illuminant);
        }
    };
    if (!illuminantAfterLightBox)
        illuminant();
    // The light-box spectrum is read only on a switch into workflow 1, not for each line that
    // stays in it.
    if (t.Transmission_Workflow != d.measuring.nTransmissionWorkflow) {
        d.measuring.nTransmissionWorkflow = t.Transmission_Workflow;
        if (d.measuring.nTransmissionWorkflow == 1)
            d.ReadSpectralCgats(t.Light_Box_Illumination, &d.measuring.IlluminationData);
    }
    if (illuminantAfterLightBox)
        illuminant();
    d.conditions.nMeasurementCondition = t.Measurement_Condition;
    d.conditions.nMultiMeasurementCondition = t.Three_Conditions;
    d.Protocol.ApplyMeasurementCondition();
}

void ApplyAperture(CZudiruvOperations& d, ZudiruvTarget& t)
{
    // A target without an aperture leaves the instrument's setting alone and still receives the
    // value in use below.
    if (t.Measuring_Aperture > 0)
        d.SetAperture(t.Measuring_Aperture);
    t.Aperture_mm = d.GetAperture();
}

void CopyLinkErrors(CZudiruvOperations& d, ZudiruvTarget& t)
{
    t.Line_Statistics[ResentPackets] = d.Protocol.nResendCount;
    t.Line_Statistics[RefusedFrames] = d.Protocol.nReceiveErrorCount;
}

int Received::FirstMissing(int from, int to) const
{
    for (int p = std::max(from, 0); p <= to; ++p)
        if (static_cast<std::size_t>(p) >= flags.size() || !flags[static_cast<std::size_t>(p)])
            return p;
    return 0;
}

ZudiruvData AverageReadings(const std::vector<const ZudiruvData*>& readings, bool allConditions,
                            std::initializer_list<int> divisors)
{
    // At least one reading is required. Everything that is not averaged, such as other fields of
    // the record, keeps the first reading's value.
    ZudiruvData out = *readings.front();
    const auto average = [&](auto counts) {
        for (int px = 0; px < ZUDIRUV_PIXELS; ++px) {
            // Summed in 64 bits, because several 32-bit counts can exceed their own type.
            std::uint64_t sum = 0;
            for (const ZudiruvData* r : readings)
                sum += counts(*r)[px];
            // Remainders are dropped: 10 + 11 divided by 2 gives 10. A divisor below 1 is raised
            // to 1, which prevents a division by zero.
            for (int divisor : divisors)
                sum /= static_cast<std::uint64_t>(std::max(divisor, 1));
            // The cast is allowed because out is a local, non-const copy; the selector only
            // returns a const pointer.
            const_cast<std::uint32_t*>(counts(out))[px] = static_cast<std::uint32_t>(sum);
        }
    };
    average([](const ZudiruvData& r) { return r.Raw_Counts; });
    if (allConditions) {
        average([](const ZudiruvData& r) { return r.M0_Counts; });
        average([](const ZudiruvData& r) { return r.M1_Counts; });
        average([](const ZudiruvData& r) { return r.M2_Counts; });
    }
    return out;
}

void Recompute(CZudiruvOperations& d, const ZudiruvData& record)
{
    d.Protocol.CalculateAll(record);
}

} // namespace kandrel::lines
