// The white calibration: the steps every model shares before the model's own procedure, and the
// drift-correcting calibration inside whole-target runs.
#include "object/DebugMessage.h"
#include "object/ErrorCatalogue.h"
#include "object/ErrorReport.h"
#include "object/ZudiruvOperations.h"
#include "util/Clock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>


namespace {

constexpr int kReplyData = 100;
constexpr int kPendingSeconds = 4;

void SendParameter(CMeasuringProtocol& p, int number, int value, int* result = nullptr)
{
    char command[48];
    std::snprintf(command, sizeof command, "V%i=%i\r", number, value);
    const int r = p.SendCommand(command);
    if (result)
        *result = r;
}

// Reads what the instrument still has to say, while it says something, for at most 4 s.
bool DrainPendingAnswers(CMeasuringProtocol& p)
{
    const std::int64_t end = kandrel::Clock::nowSeconds() + kPendingSeconds;
    bool any = false;
    while (kandrel::Clock::nowSeconds() < end && p.bPortClosed == 0 && p.ReceivePacketReply('&') != 0)
        any = true;
    return any;
}

// Waits until 4 s pass without an answer.
void DrainUntilQuiet(CMeasuringProtocol& p)
{
    std::int64_t end = kandrel::Clock::nowSeconds() + kPendingSeconds;
    while (kandrel::Clock::nowSeconds() < end && p.bPortClosed == 0) {
        if (p.ReceivePacketReply('&') != 0)
            end = kandrel::Clock::nowSeconds() + kPendingSeconds;
        else
            p.WaitForInput(10);
    }
}

// Makes sure the instrument listens before a calibration: two attempts of an empty line.
bool WakeInstrument(CZudiruvOperations& d)
{
    CMeasuringProtocol& p = d.Protocol;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!p.Caps.skipsPendingOnWake)
            DrainPendingAnswers(p);
        if (p.SendString("\r") == 1)
            return true;
        DrainUntilQuiet(p);
    }
    kandrel::Report(p, kandrel::err::CalibrationTimeout);
    return false;
}

enum class Tag { Unchanged, Changed };

// The handheld unit's calibration tag: unchanged means the last calibration still holds.
Tag CheckCalibrationTag(CZudiruvOperations& d)
{
    CMeasuringProtocol& p = d.Protocol;
    if (p.SendString("GCT\r") != 1)
        return Tag::Changed;
    const int code = p.WaitFor(4, 0);
    kandrel::Clock::sleepMs(2);
    const char* tag = std::strstr(d.linkSettings.s_RxBuffer, "GCT=");
    if (code != kReplyData || !tag)
        return Tag::Changed;
    if (std::strcmp(tag, p.LastCalibrationTag) == 0)
        return Tag::Unchanged;
    std::snprintf(p.LastCalibrationTag, sizeof p.LastCalibrationTag, "%.49s", tag);
    return Tag::Changed;
}

} // namespace

bool CZudiruvOperations::HasSessionBlocks()
{
    if (!parameters.MissingSessionBlock)
        return true;
    kandrel::Report(Protocol, kandrel::err::CommandFailed, {parameters.MissingSessionBlock});
    return false;
}

int CZudiruvOperations::Calibrate()
{
    CMeasuringProtocol& p = Protocol;
    if (p.bPortClosed == 1) {
        DebugMessage_d("Serial error\n", this);
        return 0;
    }
    if (!HasSessionBlocks())
        return 0;
    // A cancelled run takes no new white: the cancel ends it between its steps.
    if (run.s_bCancel != 0)
        return 0;
    ZudiruvData& r = measuring.s_ZudiruvData;
    r.White_Calibrated = 0;
    if (!p.ApplyMeasurementCondition())
        return 0;
    r.Counts_Condition = conditions.nMeasurementCondition;
    r.Multi_Condition = conditions.nMultiMeasurementCondition;
    if (p.Caps.checksUnits && !CheckUnitsAttached())
        return 0;
    if (p.Caps.calibrationTag && CheckCalibrationTag(*this) == Tag::Unchanged)
        return 1;
    if (p.Caps.wakesBeforeCalibration && !WakeInstrument(*this))
        return 0;
    if (p.Caps.contactlessParameter)
        SendParameter(p, 56, measuring.s_nContactlessMode != 0 ? 1 : 0);

    const bool t40 = p.Caps.t40;
    int x0 = 0, y0 = 0;
    if (t40) {
        x0 = get_xpos();
        y0 = get_ypos();
        if (calibration.s_nCalibrationMode == 0)
            p.SendCommand("GC4\r");
    }
    if (p.Caps.uBeforeCalibration)
        p.SendCommand("U\r");
    if (p.Caps.tableTransmission && measuring.MeasuringMode == 0) {
        const int result = CalibrateTableTransmission();
        if (t40)
            p.moveabsxy(x0, y0);
        return result;
    }
    const bool qmx = p.Caps.qmxContactlessSwitch;
    if (qmx && measuring.MeasuringMode != 0)
        SendParameter(p, 56, 1);
    const ZudiruvTarget* current = p.CurrentTarget;
    const bool translucency = current && current->Translucency_Mode == 1;
    int result = 0;
    if (translucency && p.bCalibratingInRun != 1 && current->Translucency_IntTime <= 0)
        kandrel::Report(p, kandrel::err::CalibrationWithoutExposure); // the unit is not set to expose for 0
    else
        result = translucency ? CalibrateTranslucency() : CalibrateStandard();
    if (qmx && measuring.s_nContactlessMode == 0) {
        int sent = 0;
        SendParameter(p, 56, 0, &sent);
        if (sent != 1)
            result = 0;
    }
    if (t40)
        p.moveabsxy(x0, y0);
    // Readings against a white taken with no exposure are no colours, and a patch stored with an
    // integration time of 0 counts as not measured: such a calibration failed. (Old firmware's
    // scaled time reads 0 for its shortest exposures, which are real ones.)
    if (result == 1 && r.Integration_Time == 0 && !p.Caps.scaledIntegrationTime) {
        kandrel::Report(p, kandrel::err::CalibrationWithoutExposure);
        result = 0;
    }
    r.White_Calibrated = result == 1 ? 1 : 0;
    return result;
}

int CZudiruvOperations::CalibrateForTarget()
{
    CMeasuringProtocol& p = Protocol;
    if (calibration.s_nCalMode == 0)
        return Calibrate();
    p.bCalibratingInRun = 1;
    const int calibrated = Calibrate();
    if (calibrated == 1) {
        ZudiruvData& r = measuring.s_ZudiruvData;
        const auto& saved = p.SavedWhiteCounts;
        const auto pixel = [&](double nm) {
            return static_cast<int>(LambdaToDnr(nm, p.nModelCode, identity.s_pSerialNumber, p.nFirmwareVersion));
        };
        const int from = std::max(0, pixel(400.0));
        const int to = std::min(ZUDIRUV_PIXELS, pixel(780.0));
        int k = from < to ? from : 0;
        for (int i = from; i < to; ++i)
            if (saved[static_cast<std::size_t>(i)] > saved[static_cast<std::size_t>(k)])
                k = i;
        const std::uint32_t level = r.White_Counts[k];
        if (level != 0) {
            const double factor = static_cast<double>(saved[static_cast<std::size_t>(k)]) / level;
            for (std::uint32_t& w : r.White_Counts)
                w = static_cast<std::uint32_t>(factor * w);
        }
        const int shiftTo = std::min(ZUDIRUV_PIXELS - 1, pixel(500.0));
        double sum = 0.0;
        int count = 0;
        for (int i = from; i < shiftTo; ++i, ++count) {
            const double w = r.White_Counts[i], next = r.White_Counts[i + 1];
            if (next != w)
                sum += (w - saved[static_cast<std::size_t>(i)]) / (next - w);
        }
        const double mean = count > 0 ? sum / count : 0.0;
        const double limit = std::abs(corrections.s_fA0);
        const double t = std::clamp(corrections.s_fA0 * mean, -limit, limit);
        corrections.s_fA1 = t + p.fCalibrationHint;
        p.Saveref();
    }
    p.bCalibratingInRun = 0;
    return calibrated;
}
