/*
 * Exchanges short commands with the instrument to fetch the integration time and the dark counts,
 * and leaves the results in the record at d.measuring.s_ZudiruvData. A dark reading sends S1 and
 * then X, waits until the measurement is in Raw_Counts and copies it to the dark counts; the
 * retrying and averaging variants build on that sequence. They share one record and one protocol
 * object, so each new reading replaces the raw counts of the one before.
 */
#include "control/CalibrationSteps.h"

#include "object/DebugMessage.h"
#include "object/ErrorCatalogue.h"
#include "object/ErrorReport.h"
#include "object/ZudiruvOperations.h"
#include "util/Clock.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kandrel {

namespace {

constexpr int kReplyData = 100;
constexpr int kDarkRetries = 3;

void SendParameterOne(CMeasuringProtocol& p, int value)
{
    char command[48];
    std::snprintf(command, sizeof command, "V1=%i\r", value);
    p.SendCommand(command);
}

// Number after the `n`th comma of the text; `fallback` when there is none.
int NumberAfterComma(const char* text, int n, int fallback)
{
    // Each round moves just past the next comma: in "20,19500,3" n = 2 ends at the 3. An empty
    // field is read as 0 by atoi; the fallback is for a missing comma only.
    const char* at = text;
    for (int i = 0; i < n; ++i) {
        at = std::strchr(at, ',');
        if (!at)
            return fallback;
        ++at;
    }
    return std::atoi(at);
}

void CopyRawToDark(ZudiruvData& r) { std::copy(std::begin(r.Raw_Counts), std::end(r.Raw_Counts), r.Dark_Counts); }

} // namespace

// The initialisers save both settings before the body clears them. The destructor writes through
// the kept reference, so d must outlive this object.
QuietSettings::QuietSettings(CZudiruvOperations& d) : d_(d), useLightTable_(d.table.s_bUseLightTable), logVal_(d.measuring.s_bLogVal)
{
    d.table.s_bUseLightTable = 0;
    d.measuring.s_bLogVal = 0;
}

QuietSettings::~QuietSettings()
{
    d_.table.s_bUseLightTable = useLightTable_;
    d_.measuring.s_bLogVal = logVal_;
}

int ReadIntegrationTime(CZudiruvOperations& d, int seconds, bool commandTimes)
{
    CMeasuringProtocol& p = d.Protocol;
    if (!p.SendString("I1\r"))
        return 0;
    const int code = p.WaitFor(seconds, 0);
    const std::string line = std::string("I1 = ") + d.linkSettings.s_RxBuffer + "\n";
    DebugMessage(line.c_str());
    if (code != kReplyData)
        return 0;
    ZudiruvData& r = d.measuring.s_ZudiruvData;
    int v = std::atoi(d.linkSettings.s_RxBuffer);
    // Integer arithmetic with the product taken first, so that less is lost: a reply of 1100 gives
    // 1000 * 83 / 1000 = 83, and 150 gives 4.
    if (p.Caps.scaledIntegrationTime)
        v = (v - 100) * 83 / 1000;
    d.measuring.s_nIntTime = v;
    r.Integration_Time = static_cast<std::uint32_t>(v);
    if (!commandTimes)
        return 1;
    // A reply of "20,19500,3" sets the command time to 19500 and the companion to 3; without
    // commas they become 0 and 1. The other branch derives the command time instead, 83 giving
    // 83000.
    if (!p.Caps.scaledIntegrationTime && p.Caps.commandIntegrationTime) {
        r.Command_Integration_Time = NumberAfterComma(d.linkSettings.s_RxBuffer, 1, 0);
        r.Integration_Time_Companion = NumberAfterComma(d.linkSettings.s_RxBuffer, 2, 1);
    } else {
        r.Integration_Time_Companion = 1;
        r.Command_Integration_Time = static_cast<std::int32_t>(r.Integration_Time * 1000);
    }
    return 1;
}

int DarkReading(CZudiruvOperations& d, bool shutterTwice)
{
    CMeasuringProtocol& p = d.Protocol;
    int result = p.SendCommand("S1\r");
    // This result replaces the first one, so only the last S1 decides whether the reading goes on.
    if (shutterTwice)
        result = p.SendCommand("S1\r");
    if (result != 1)
        return result;
    if (p.SendString("X\r") != 1)
        return 0;
    if (p.bPortClosed != 0)
        return 0;
    result = p.WaitMeasurement();
    if (result == 1)
        CopyRawToDark(d.measuring.s_ZudiruvData);
    return result;
}

int RepeatedDarkReading(CZudiruvOperations& d, int pauseMs, const std::function<void()>& beforeRetry)
{
    return RepeatedDarkReading(d, beforeRetry, [&d, pauseMs] {
        if (pauseMs > 0)
            Clock::sleepMs(pauseMs);
        return DarkReading(d, true);
    });
}

int RepeatedDarkReading(CZudiruvOperations& d, const std::function<void()>& beforeRetry,
                        const std::function<int()>& reading)
{
    CMeasuringProtocol& p = d.Protocol;
    for (int attempt = 0; attempt <= kDarkRetries; ++attempt) {
        if (attempt > 0) {
            // Bytes left from the failed try must not be taken for the next reply, and a leftover
            // bBinaryMode would have that reply handled as block data instead of lines.
            p.PurgePort();
            p.bTextCollect = p.bBinaryMode = p.bBlockComplete = 0;
            p.nReplyLength = 0;
            if (p.bPortClosed == 1)
                break;
            if (beforeRetry)
                beforeRetry();
        }
        if (reading() == 1)
            return 1;
        if (p.bPortClosed == 1 || p.CancelState() != 0)
            break;
    }
    // A cancel by the client ended the retries: no error to show for it (a lost link is one).
    if (p.CancelState() == 0 || p.bPortClosed != 0)
        Report(p, err::CalibrationTimeout);
    return 0;
}

void TenTimesDarkReading(CZudiruvOperations& d)
{
    CMeasuringProtocol& p = d.Protocol;
    ZudiruvData& r = d.measuring.s_ZudiruvData;
    d.measuring.s_nIntTime *= 10;
    SendParameterOne(p, d.measuring.s_nIntTime);
    Clock::sleepMs(300);
    p.SendCommand("S1\r");
    p.SendString("X\r");
    if (p.WaitMeasurement() == 1)
        std::copy(std::begin(r.Raw_Counts), std::end(r.Raw_Counts), r.Dark_Counts_10x);
    // Reached after a failed reading too, so s_nIntTime and parameter 1 are set back in either
    // case.
    d.measuring.s_nIntTime /= 10;
    SendParameterOne(p, d.measuring.s_nIntTime);
}

int AveragedDarkReading(CZudiruvOperations& d, int passes, int pauseMs, bool shutterTwice, bool keepWithoutReading)
{
    CMeasuringProtocol& p = d.Protocol;
    ZudiruvData& r = d.measuring.s_ZudiruvData;
    std::array<std::uint64_t, ZUDIRUV_PIXELS> sum{};
    std::uint32_t readings = 0;
    // The first pass only sends S1, so passes = 5 gives at most four readings and passes = 1 gives
    // none. A failed pass is left out of both the sum and the divisor.
    for (int pass = 0; pass < passes && p.CancelState() == 0; ++pass) {
        if (pauseMs > 0)
            Clock::sleepMs(pauseMs);
        if (shutterTwice && !p.Caps.networkUnit)
            p.SendCommand("S1\r");
        const int shutter = p.SendCommand("S1\r");
        if (pass == 0 || shutter != 1)
            continue;
        if (p.SendString("X\r") != 1 || p.bPortClosed != 0)
            continue;
        if (p.WaitMeasurement() != 1)
            continue;
        for (int i = 0; i < ZUDIRUV_PIXELS; ++i)
            sum[static_cast<std::size_t>(i)] += r.Raw_Counts[i];
        ++readings;
    }
    // The average replaces the last raw counts and is cut to whole counts: a sum of 10 over 3
    // readings gives 3.
    if (readings > 0)
        for (int i = 0; i < ZUDIRUV_PIXELS; ++i)
            r.Raw_Counts[i] = static_cast<std::uint32_t>(sum[static_cast<std::size_t>(i)] / readings);
    if (readings > 0 || keepWithoutReading)
        CopyRawToDark(r);
    return static_cast<int>(readings);
}

} // namespace kandrel
