// The spot measurement: the measuring command, the wait for its data block with up to three
// attempts, the second exposure at half the integration time when pixels saturate, and the long
// exposure at ten times the integration time for dense samples.
#include "object/DebugMessage.h"
#include "object/ErrorCatalogue.h"
#include "object/ErrorReport.h"
#include "object/ZudiruvOperations.h"
#include "control/MeasurementRepair.h"
#include "util/Clock.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>


namespace {

constexpr int kAttempts = 3;
constexpr double kDenseDensity = 2.1;
constexpr double kDarkDensity = 1.1;
constexpr int kLongExposureFactor = 10;

// The reception starts over: nothing half received survives into the next attempt. A wait
// without a start command keeps what the link already holds: the operator may have taken the
// reading just before the wait began, and that reading is the one awaited.
void ResetReception(CMeasuringProtocol& p, bool keepLinkInput = false)
{
    if (keepLinkInput)
        p.ForgetReceived();
    else
        p.PurgePort();
    p.bTextCollect = 0;
    p.bBinaryMode = 0;
    p.bBlockComplete = 0;
    p.bTextComplete = 0;
    p.bDualExposure = 0;
    p.nReplyLength = 0;
    if (!p.ReplyBuffer.empty())
        p.ReplyBuffer[0] = 0;
}

// The number of the measuring command "M%i": modes from 2 on as they are, 0 as 1, any other as 0.
int MeasuringCommandNumber(int mode)
{
    if (mode >= 2)
        return mode;
    return mode == 0 ? 1 : 0;
}

// Polls for a data block; the handheld unit waits until data or cancel, the others until the
// integration time allows. A lost link ends every wait at once.
int WaitForBlock(CZudiruvOperations& d)
{
    CMeasuringProtocol& p = d.Protocol;
    const bool handheld = p.Caps.handheld;
    const std::int64_t limit = kandrel::Clock::nowSeconds() + d.measuring.s_nIntTime / 100 + 12;
    for (;;) {
        const int result = p.QueryMeasure();
        p.DoEvents();
        if (result != 0)
            return result;
        if (p.bPortClosed == 1)
            return 0;
        if (handheld) {
            if (d.run.s_bCancel != 0)
                return 0;
        } else if (kandrel::Clock::nowSeconds() >= limit) {
            return 0;
        }
        p.WaitForInput(1);
    }
}

// The pixel range of the saturation test: 400 nm up to (not including) 730 nm.
struct PixelRange {
    int first;
    double end;
};

PixelRange SaturationRange(CZudiruvOperations& d)
{
    CMeasuringProtocol& p = d.Protocol;
    const double first = d.LambdaToDnr(400.0, p.nModelCode, d.identity.s_pSerialNumber, p.nFirmwareVersion);
    const double end = d.LambdaToDnr(730.0, p.nModelCode, d.identity.s_pSerialNumber, p.nFirmwareVersion);
    return {static_cast<int>(first), end};
}

// Sets the integration time of the next exposure: "RIT="/"TIT=" in their own units on units that
// take them, else instrument parameter 1.
void SendIntegrationTime(CZudiruvOperations& d, int commandUnits, std::uint32_t parameterUnits)
{
    CMeasuringProtocol& p = d.Protocol;
    if (p.Caps.commandIntegrationTime) {
        char command[48];
        std::snprintf(command, sizeof command, "%s=%i\r", d.measuring.MeasuringMode != 0 ? "RIT" : "TIT", commandUnits);
        p.SendCommand(command);
    } else {
        d.SetParameter(1, static_cast<int>(parameterUnits));
    }
}

void SendTransmissionTime(CMeasuringProtocol& p, int value)
{
    char command[48];
    std::snprintf(command, sizeof command, "TIT=%i\r", value);
    p.SendCommand(command);
}

void SendParameterOne(CMeasuringProtocol& p, int value)
{
    char command[48];
    std::snprintf(command, sizeof command, "V1=%i\r", value);
    p.SendCommand(command);
}

bool IsDense(const ZudiruvData& r)
{
    return std::any_of(std::begin(r.Density_M), std::end(r.Density_M), [](double v) { return v > kDenseDensity; });
}

bool AllDark(const ZudiruvData& r)
{
    return std::all_of(std::begin(r.Density_M), std::end(r.Density_M), [](double v) { return v > kDarkDensity; });
}

void MultiplyWhiteSignal(ZudiruvData& r, double factor)
{
    for (double& w : r.White_Signal)
        w *= factor;
}

void DivideWhiteSignal(ZudiruvData& r, double divisor)
{
    for (double& w : r.White_Signal)
        w /= divisor;
}

} // namespace

int CZudiruvOperations::Measure(int mode, int noStart)
{
    CMeasuringProtocol& p = Protocol;
    if (!HasSessionBlocks())
        return 0;
    measuring.s_ZudiruvData.Second_Exposure = 0;
    if (p.Caps.handheld) {
        if (Calibrate() == 0 && p.DebugMessageHandler)
            p.DebugMessageHandler("Zudiruv_Calibrate failed!");
        p.nRoundsSinceCalibration = 0;
        return measuring.MeasuringMode == 1 ? DoMessen(mode, noStart) : DoMessenLongExposure(mode, noStart);
    }
    if (p.Caps.checksUnits && CheckUnitsAttached() == 0)
        return 0;
    kandrel::Clock::sleepMs(p.Caps.longPauseBeforeMeasuring ? 200 : 100);
    if (measuring.MeasuringMode != 1 && p.Caps.longExposureTransmission)
        return DoMessenLongExposure(mode, noStart);
    return DoMessen(mode, noStart);
}

int CZudiruvOperations::DoMessen(int mode, int noStart)
{
    CMeasuringProtocol& p = Protocol;
    if (p.bPortClosed == 1)
        return 0;
    // The saturated first exposure, kept while the second one is taken, and the pixel range both
    // exposures are judged and repaired in (asked once, when the first block is in).
    std::unique_ptr<ZudiruvData> saturated;
    std::optional<PixelRange> range;
    int attempts = 0;
    int last = 0;
    while (attempts < kAttempts) {
        ResetReception(p, noStart != 0);
        if (noStart == 0) {
            char command[32];
            std::snprintf(command, sizeof command, "M%i\r", MeasuringCommandNumber(mode));
            p.SendString(command);
        }
        last = WaitForBlock(*this);
        if (last == 0 && p.bPortClosed == 1) {
            // A lost link cannot deliver in a later attempt either.
            attempts = kAttempts;
            break;
        }
        if (p.Caps.handheld && last == 0) {
            ResetReception(p);
            break;
        }
        if (run.s_bCancel != 0) {
            ResetReception(p);
            if (saturated) // the instrument must not stay at half the integration time
                SendIntegrationTime(*this, saturated->Command_Integration_Time, saturated->Integration_Time);
            return 0;
        }
        const bool timedOut = last == 0;
        if (timedOut)
            ResetReception(p);

        if (!timedOut && !saturated && measuring.s_ZudiruvData.Second_Exposure == 0 && p.Caps.repairsSaturation) {
            if (!range)
                range = SaturationRange(*this);
            if (kandrel::FindSaturatedPixel(measuring.s_ZudiruvData, range->first, range->end) >= 0) {
                saturated = std::make_unique<ZudiruvData>(measuring.s_ZudiruvData);
                SendIntegrationTime(*this, saturated->Command_Integration_Time / 2, saturated->Integration_Time >> 1);
                ++attempts;
                continue;
            }
        }
        if (!timedOut)
            break;
        ++attempts;
    }

    if (saturated) {
        SendIntegrationTime(*this, saturated->Command_Integration_Time, saturated->Integration_Time);
        // Only a second exposure that arrived repairs the first; else the first stays as it was.
        if (last != 0) {
            kandrel::RepairSaturatedPixels(*saturated, measuring.s_ZudiruvData, range->first, range->end);
            p.CalculateAll(*saturated);
        }
    }
    if (attempts >= kAttempts) {
        kandrel::Report(p, kandrel::err::SerialTimeout);
        return 0;
    }
    if (last != 0) {
        DebugMessage("End DoMessen\n");
        return 1;
    }
    return 0;
}

int CZudiruvOperations::DoMessenLongExposure(int mode, int noStart)
{
    CMeasuringProtocol& p = Protocol;
    if (DoMessen(mode, noStart) != 1)
        return 0;
    ZudiruvData& r = measuring.s_ZudiruvData;
    const bool dense = IsDense(r);
    const bool secondExposure = r.White_Calibrated != 0 && dense && AllDark(r);
    if (p.Caps.commandIntegrationTime) {
        if (dense) {
            kandrel::LowSignalCorrection(r, r.Dark_Counts, 10, corrections.LowSignalCoefficients, 3.0f);
            p.CalculateAll();
        }
        if (secondExposure) {
            SendTransmissionTime(p, kLongExposureFactor * r.Command_Integration_Time);
            std::uint32_t dark[ZUDIRUV_PIXELS];
            for (int i = 0; i < ZUDIRUV_PIXELS; ++i) {
                dark[i] = r.Dark_Counts[i];
                r.Dark_Counts[i] = r.Dark_Counts_10x[i];
                r.First_Exposure_Raw_Counts[i] = r.Raw_Counts[i];
                r.White_Counts[i] *= kLongExposureFactor;
            }
            MultiplyWhiteSignal(r, 10.0);
            r.Second_Exposure = 1;
            DoMessen(mode, noStart);
            kandrel::LowSignalCorrection(r, r.Dark_Counts_10x, 100, corrections.LowSignalCoefficients + 3, 1.0f);
            for (int i = 0; i < ZUDIRUV_PIXELS; ++i) {
                r.White_Counts[i] /= kLongExposureFactor;
                r.Dark_Counts[i] = dark[i];
                if (r.Dark_Counts_10x[i] < r.Raw_Counts[i])
                    r.Raw_Counts[i] = dark[i] + (r.Raw_Counts[i] - r.Dark_Counts_10x[i]) / kLongExposureFactor;
                else
                    r.Raw_Counts[i] = dark[i];
            }
            DivideWhiteSignal(r, 10.0);
            r.Second_Exposure = 0;
            SendTransmissionTime(p, r.Command_Integration_Time);
            p.CalculateAll();
        }
        return 1;
    }
    if (p.Caps.tableTransmission && secondExposure) {
        measuring.s_nIntTime *= kLongExposureFactor;
        SendParameterOne(p, measuring.s_nIntTime);
        std::uint32_t dark[ZUDIRUV_PIXELS];
        for (int i = 0; i < ZUDIRUV_PIXELS; ++i) {
            dark[i] = r.Dark_Counts[i];
            r.Dark_Counts[i] = r.Dark_Counts_10x[i];
        }
        MultiplyWhiteSignal(r, 10.0);
        DoMessen(mode, noStart);
        std::copy(std::begin(dark), std::end(dark), r.Dark_Counts);
        DivideWhiteSignal(r, 10.0);
        measuring.s_nIntTime /= kLongExposureFactor;
        SendParameterOne(p, measuring.s_nIntTime);
    }
    return 1;
}
