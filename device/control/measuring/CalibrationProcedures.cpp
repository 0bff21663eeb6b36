// The model-specific white calibrations: the standard one (reflection and transmission, with the
// stored transmission white data), the table models' transmission and the translucency one.
#include "object/ZudiruvOperations.h"
#include "control/CalibrationSteps.h"
#include "util/Clock.h"
#include "util/CLocaleScope.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using kandrel::Clock;

namespace {

// Carries out the white calibrations that Calibrate chooses between. Each procedure remembers the
// table position, brings the head to its reference where the calibration mode asks for it, takes
// the dark counts, then the white, and returns to the remembered position or sends the matching
// head command. The dark reading has to come first because the white counts are formed against it.
// Results are left in the shared record s_ZudiruvData, and flags in the protocol object tell
// whether the stored transmission white was applied and whether a run is in progress.
constexpr int kReplyOk = 3;
constexpr int kFirstSlot = 38, kLastSlot = 78;

// The format must take exactly one int. Pass result only where a failed send has to change the
// outcome.
void SendFormatted(CMeasuringProtocol& p, const char* format, int value, int* result = nullptr)
{
    char command[48];
    std::snprintf(command, sizeof command, format, value);
    const int r = p.SendCommand(command);
    if (result)
        *result = r;
}

// Applies the stored transmission white data before the first transmission calibration.
void ApplyStoredTransmissionWhite(CZudiruvOperations& d, bool& doorSent)
{
    CMeasuringProtocol& p = d.Protocol;
    ZudiruvData& r = d.measuring.s_ZudiruvData;
    // The stored white was taken with this integration time, so it is set again before the dark
    // and the reference are measured.
    d.SetParameter(1, p.nCalTIntTime);
    if (p.Caps.headCommands)
        p.SendCommand("D0\r");
    if (p.Caps.doorCommands && d.measuring.s_nContactlessMode == 0) {
        p.SendCommand("D1\r");
        doorSent = true;
    }
    p.SendCommand("S1\r");
    p.SendString("X\r");
    if (p.WaitMeasurement() == 1)
        std::copy(std::begin(r.Raw_Counts), std::end(r.Raw_Counts), r.Dark_Counts);
    // These go into the record before Measure. If that measurement fails, the stored standard
    // simply stays in force.
    std::copy(p.CalTBW.begin(), p.CalTBW.end(), r.White_Signal);
    std::copy(p.CalTW.begin(), p.CalTW.end(), r.White_Standard);
    if (d.Measure(1, 0) != 1)
        return;
    int peak = kFirstSlot;
    for (int i = kFirstSlot; i <= kLastSlot; ++i)
        if (std::max(0.0, r.Bands[i]) > std::max(0.0, r.Bands[peak]))
            peak = i;
    const double top = std::max(0.0, r.Bands[peak]);
    if (top <= 0.0)
        return; // nothing measured to scale by
    // Scales the measured bands so that the strongest one keeps its stored value. With a stored
    // peak of 0.9 and a measured peak of 0.6 the factor is 1.5, and a band measured at 0.4 becomes
    // 0.6.
    const double factor = r.White_Standard[peak] / top;
    for (int i = kFirstSlot; i <= kLastSlot; ++i)
        r.White_Standard[i] = factor * r.Bands[i];
}

// "X3": the white-standard reflectances stored in the instrument, one "R<nm>=<value>" line each.
void ReadStoredWhiteStandard(CZudiruvOperations& d)
{
    CMeasuringProtocol& p = d.Protocol;
    if (p.SendString("X3\r") != 1 || p.WaitFor(10, 1) != kReplyOk)
        return;
    // atof follows the current locale; the values use a decimal point, so the C locale must hold
    // while they are parsed.
    const kandrel::CLocaleScope cLocale;
    const char* line = std::strchr(d.linkSettings.s_RxBuffer, '\r');
    while (line) {
        ++line;
        if (*line == 'R') {
            const int nm = std::atoi(line + 2);
            const char* eq = std::strchr(line, '=');
            const char* end = std::strchr(line, '\r');
            // The equals sign must lie before the line end, or a line without a value would take
            // the one of a later line. A wavelength of 560 goes to slot 56.
            if (eq && (!end || eq < end) && nm >= 0 && nm / 10 < ZUDIRUV_BANDS)
                d.measuring.s_ZudiruvData.White_Standard[nm / 10] = std::atof(eq + 1);
        }
        line = std::strchr(line, '\r');
    }
}

// The white counts of the M2 exposure of a multi-condition session; false when a step failed.
bool MultiConditionWhite(CZudiruvOperations& d)
{
    CMeasuringProtocol& p = d.Protocol;
    ZudiruvData& r = d.measuring.s_ZudiruvData;
    std::copy(std::begin(r.White_Counts), std::end(r.White_Counts), r.White_Counts_M0);
    std::copy(std::begin(r.White_Counts), std::end(r.White_Counts), r.White_Counts_M1);
    if (p.SendCommand("v115=1\r") != 1 || p.SendString("M1\r") != 1 || p.bPortClosed == 1)
        return false;
    const int reading = p.WaitMeasurement();
    // The parameter is switched back before the reading is judged, so a failed reading does not
    // leave it at 1.
    if (p.SendCommand("v115=0\r") != 1 || reading != 1)
        return false;
    // Subtracts the dark count with a floor: 500 over a dark of 480 gives 20, while 470 gives 2
    // rather than wrapping around or leaving a zero white.
    for (int i = 0; i < ZUDIRUV_PIXELS; ++i)
        r.White_Counts_M2[i] = r.Raw_Counts[i] > r.Dark_Counts[i] ? r.Raw_Counts[i] - r.Dark_Counts[i] : 2;
    // The range packs its first pixel above the low byte and its exclusive end in the low byte:
    // 0x1428 means pixels 20 to 39. These pixels take their white from M2_Counts instead of
    // Raw_Counts. A start at or past the end changes nothing.
    const int a = std::clamp(r.M2_Pixel_Range >> 8, 0, ZUDIRUV_PIXELS);
    const int b = std::clamp(r.M2_Pixel_Range & 0xFF, 0, ZUDIRUV_PIXELS);
    for (int i = a; i < b; ++i)
        r.White_Counts_M2[i] = r.M2_Counts[i] > r.Dark_Counts[i] ? r.M2_Counts[i] - r.Dark_Counts[i] : 2;
    return true;
}

} // namespace

int CZudiruvOperations::CalibrateStandard()
{
    CMeasuringProtocol& p = Protocol;
    ZudiruvData& r = measuring.s_ZudiruvData;
    // Read before the first move, since this is the place to go back to.
    const int x0 = p.nTablePosX, y0 = p.nTablePosY;
    const bool transmission = measuring.MeasuringMode == 0;
    const bool code50 = p.Caps.modelCode == 50;
    bool doorSent = false;

    if (calibration.s_nCalibrationMode == 0) {
        if (code50)
            p.SendCommand("GC4\r");
        else if (transmission)
            p.moveabsxy(p.nCalPosX, p.nCalPosY);
        else
            p.moveabsxy(table.s_nXYTableWhiteRefX, table.s_nXYTableWhiteRefY);
        if (transmission && p.bTransRefApplied == 0) {
            // Applies the stored white once, not at each calibration. CalibrateTransmissionWhite
            // sets this flag beforehand to keep old data out of its own measurement, then clears
            // it so that the next calibration picks up the new data.
            p.bTransRefApplied = 1;
            if (p.bCalSectionInitialized == 1)
                ApplyStoredTransmissionWhite(*this, doorSent);
        }
    }
    if (transmission) {
        if (p.Caps.doorCommands && measuring.s_nContactlessMode == 0 && !doorSent)
            p.SendCommand("D1\r");
    } else if (p.Caps.storedWhiteStandard) {
        ReadStoredWhiteStandard(*this);
    }
    if (!code50)
        Clock::sleepMs(1500);
    kandrel::QuietSettings quiet(*this);
    if (!code50)
        p.SendCommand("D0\r");

    // Within a run the integration time is not determined again; CalibrateForTarget compares the
    // new white with the saved counts and scales it to them.
    const auto integrationTime = [this, &p] {
        if (p.bCalibratingInRun != 1)
            kandrel::ReadIntegrationTime(*this, 40, true);
        Clock::sleepMs(100);
    };
    integrationTime();
    if (!code50) {
        if (kandrel::RepeatedDarkReading(*this, 300, integrationTime) != 1) {
            // The sample goes back under the head rather than the head staying on the white reference.
            if (calibration.s_nCalibrationMode == 0 && p.bPortClosed == 0)
                p.moveabsxy(x0, y0);
            return 0;
        }
    } else {
        // Without a counted reading every colour would rest on stale dark counts: the averaged
        // reading is retried like the single one above, then the calibration fails.
        const auto averaged = [this] { return kandrel::AveragedDarkReading(*this, 2, 300, true, false) > 0 ? 1 : 0; };
        if (kandrel::RepeatedDarkReading(*this, integrationTime, averaged) != 1)
            return 0;
    }

    int result = 0;
    if (p.bPortClosed == 0 && p.CancelState() == 0) {
        bool white = false;
        if (!p.Caps.whiteWithS2) {
            // Within a run the saved reference is left alone here, because CalibrateForTarget
            // still needs the old counts for its comparison and calls Saveref itself afterwards.
            white = DoMessen(1, 0) == 1;
            if (white && p.bCalibratingInRun == 0)
                p.Saveref();
        } else {
            p.SendCommand("S2\r");
            p.SendString("M1\r");
            white = p.bPortClosed == 0 && p.WaitMeasurement() == 1;
            if (white)
                p.Saveref();
        }
        if (transmission) {
            // The normal dark counts serve as a fallback; they are replaced only if the reading at
            // ten times the integration time succeeds. A time of 120 is sent as 1200 and then set
            // back to 120.
            std::copy(std::begin(r.Dark_Counts), std::end(r.Dark_Counts), r.Dark_Counts_10x);
            if (p.Caps.commandIntegrationTime) {
                SendFormatted(p, "TIT=%i\r", 10 * r.Command_Integration_Time);
                p.SendCommand("S1\r");
                p.SendString("X\r");
                if (p.WaitMeasurement() == 1)
                    std::copy(std::begin(r.Raw_Counts), std::end(r.Raw_Counts), r.Dark_Counts_10x);
                SendFormatted(p, "TIT=%i\r", r.Command_Integration_Time);
                Measure(1, 0);
            }
        }
        if (conditions.nMultiMeasurementCondition == 1 && !MultiConditionWhite(*this))
            return 0;
        if (transmission && p.Caps.doorCommands && measuring.s_nContactlessMode == 0)
            p.SendCommand("U1\r");
        if (calibration.s_nCalibrationMode == 0) {
            if (code50) {
                // A pending hint, as set by ColumnTarget, holds back GC5 for one calibration; the
                // flag is cleared below, so the next one sends it again.
                if (p.bCalibrationHintPending == 0)
                    p.SendCommand("GC5\r");
            } else {
                p.moveabsxy(x0, y0);
            }
            p.bCalibrationHintPending = 0;
            if (!code50)
                Clock::sleepMs(1500);
        }
        // A link lost during the readings, or a white reading that failed, leaves no white
        // reference to speak of.
        result = p.bPortClosed == 0 && white ? 1 : 0;
    }
    if (conditions.s_bMultiMeasurementConditionEnabled == 1 && conditions.nMultiMeasurementCondition == 1) {
        int sent = 0;
        SendFormatted(p, "V154=%i\r", 1, &sent);
        if (sent != 1)
            result = 0;
    }
    return result;
}

// Code 50 with plainT40 is positioned by the GC4 and GC5 commands, the other models by table
// moves. A failed single dark reading ends the procedure with 0, after moving back if the port is
// still open.
int CZudiruvOperations::CalibrateTableTransmission()
{
    CMeasuringProtocol& p = Protocol;
    const int x0 = p.nTablePosX, y0 = p.nTablePosY;
    const bool code50 = p.Caps.modelCode == 50;
    const bool plainT40 = p.Caps.plainT40;
    if (plainT40) {
        if (code50) {
            if (calibration.s_nCalibrationMode == 0)
                p.SendCommand("GC4\r");
        } else {
            p.moveabsxy(table.s_nXYTableWhiteRefX, 0);
        }
    }
    if (!code50)
        Clock::sleepMs(1500);
    {
        kandrel::QuietSettings quiet(*this);
        if (!code50)
            p.SendCommand("D0\r");
        const auto integrationTime = [this] {
            kandrel::ReadIntegrationTime(*this, 60, false);
            Clock::sleepMs(100);
        };
        integrationTime();
        if (!code50) {
            if (kandrel::RepeatedDarkReading(*this, 300, integrationTime) != 1) {
                if (p.bPortClosed == 0)
                    p.moveabsxy(x0, y0);
                return 0;
            }
        } else {
            kandrel::TenTimesDarkReading(*this);
            kandrel::AveragedDarkReading(*this, 3, 0, false, true);
        }
        Measure(1, 0);
        p.Saveref();
    }
    // Only code 50 with plainT40 skips the move back; it sends GC5 under the same calibration mode
    // that sent GC4, unless a hint is pending.
    if (!code50 || !plainT40) {
        p.moveabsxy(x0, y0);
    } else {
        if (p.bCalibrationHintPending == 0 && calibration.s_nCalibrationMode == 0)
            p.SendCommand("GC5\r");
        p.bCalibrationHintPending = 0;
    }
    if (!code50)
        Clock::sleepMs(1500);
    return 1;
}

int CZudiruvOperations::CalibrateTranslucency()
{
    CMeasuringProtocol& p = Protocol;
    ZudiruvData& r = measuring.s_ZudiruvData;
    const int x0 = p.nTablePosX, y0 = p.nTablePosY;
    if (calibration.s_nCalibrationMode == 0)
        p.moveabsxy(table.s_nXYTableWhiteRefXT, table.s_nXYTableWhiteRefYT);
    {
        kandrel::QuietSettings quiet(*this);
        // A flat standard of 1.0 over slots 38 to 78 replaces values left by an earlier
        // calibration, so no reference curve enters the result.
        std::fill(r.White_Standard + kFirstSlot, r.White_Standard + kLastSlot + 1, 1.0);
        if (p.bCalibratingInRun != 1) {
            if (p.CurrentTarget) {
                // The exposure comes from the target rather than from the instrument. It is also
                // written to the record, where Calibrate checks for an integration time of 0
                // afterwards. Within a run the time already set stays.
                measuring.s_nIntTime = p.CurrentTarget->Translucency_IntTime;
                r.Integration_Time = static_cast<std::uint32_t>(measuring.s_nIntTime);
            }
            SendFormatted(p, "V1=%i\r", measuring.s_nIntTime);
            Clock::sleepMs(300);
        }
        Clock::sleepMs(100);
        if (p.bPortClosed == 0)
            kandrel::TenTimesDarkReading(*this);
        kandrel::AveragedDarkReading(*this, 3, 0, false, true);
        Measure(1, 0);
        p.Saveref();
    }
    p.moveabsxy(x0, y0);
    return 1;
}
