// Measuring the calibration data: the white data of reflection and transmission written to the
// calibration-data file, and the absolute transmission white kept in memory for the next
// transmission calibration.
#include "object/ErrorCatalogue.h"
#include "object/ErrorReport.h"
#include "object/ZudiruvOperations.h"
#include "control/CalibrationDataFile.h"
#include "util/Clock.h"

#include <algorithm>


namespace {

constexpr int kFirstSlot = 38, kLastSlot = 78;

// Keeps the client's do-events handler quiet while calibration data are measured.
class EventsOff {
public:
    explicit EventsOff(CZudiruvOperations& d) : d_(d), saved_(d.linkSettings.s_nEnableEvents) { d.linkSettings.s_nEnableEvents = 0; }
    ~EventsOff() { d_.linkSettings.s_nEnableEvents = saved_; }
    EventsOff(const EventsOff&) = delete;
    EventsOff& operator=(const EventsOff&) = delete;

private:
    CZudiruvOperations& d_;
    int saved_;
};

// Keeps the white data of the record's last calibration as one half of the calibration data.
using WhiteData = decltype(CMeasuringProtocol::CalRW);

void KeepWhite(const ZudiruvData& r, std::int32_t& intTime, WhiteData& standard, WhiteData& signal)
{
    intTime = static_cast<std::int32_t>(r.Integration_Time);
    std::copy(r.White_Standard + kFirstSlot, r.White_Standard + kLastSlot + 1, standard.begin() + kFirstSlot);
    std::copy(r.White_Signal + kFirstSlot, r.White_Signal + kLastSlot + 1, signal.begin() + kFirstSlot);
}

// The transmission reference calibrated at the open-beam position; the stored data are not
// applied first, and the next transmission calibration applies the new ones. A failed calibration
// keeps the data there were.
bool CalibrateTransmissionWhite(CZudiruvOperations& d)
{
    CMeasuringProtocol& p = d.Protocol;
    p.bTransRefApplied = 1;
    const bool calibrated = d.Calibrate() == 1;
    p.bTransRefApplied = 0;
    if (calibrated)
        KeepWhite(d.measuring.s_ZudiruvData, p.nCalTIntTime, p.CalTW, p.CalTBW);
    return calibrated;
}

} // namespace

int CZudiruvOperations::GetCalibrationData(const char* path)
{
    CMeasuringProtocol& p = Protocol;
    const bool qmx = p.Caps.qmx;
    if (qmx)
        kandrel::Report(p, kandrel::err::RemoveSampleHolder);
    // Without a link the file keeps its old section instead of a head that promises data.
    if (p.bPortClosed == 1)
        return 0;
    const std::string file = kandrel::CalibrationFileForWriting(*this, path);
    const std::string section = kandrel::CalibrationSection(*this);
    EventsOff quiet(*this);
    SetAperture(measuring.s_nMeasuringApertureMin);
    SetReflection(0);
    // Both halves are measured before the file is touched: a calibration that fails (a lost link)
    // leaves the old section instead of one that promises data it does not hold.
    bool calibrated = true;
    if (measuring.s_bR_Mode == 1) {
        p.moveabsxy(table.s_nXYTableMaxX - 100, get_ypos());
        kandrel::Clock::sleepMs(200);
        if (qmx) {
            p.moveabsxy(table.s_nXYTableMaxX - 200, 100);
            p.SendCommand("D\r");
        }
        calibrated = Calibrate() == 1;
        if (calibrated)
            KeepWhite(measuring.s_ZudiruvData, p.nCalRIntTime, p.CalRW, p.CalRBW);
    }
    if (calibrated && measuring.s_bT_Mode == 1) {
        p.moveabsxy(table.s_nXYTableWhiteRefXT, table.s_nXYTableWhiteRefYT);
        SetTransmission(0);
        calibrated = CalibrateTransmissionWhite(*this);
    }
    SetReflection(0);
    if (qmx)
        p.SendCommand("U\r");
    if (!calibrated)
        return 0;
    bool written = kandrel::StartCalibrationSection(*this, file, section);
    if (measuring.s_bR_Mode == 1)
        written = kandrel::WriteCalibrationHalf(*this, file, section, false) && written;
    if (measuring.s_bT_Mode == 1)
        written = kandrel::WriteCalibrationHalf(*this, file, section, true) && written;
    // A file that could not be written is a failure, not calibration data.
    return written ? 1 : 0;
}

int CZudiruvOperations::GetTransmissionAbsCalibrationData(int prompt)
{
    CMeasuringProtocol& p = Protocol;
    const bool qmx = p.Caps.qmx;
    if (qmx && prompt != 0)
        kandrel::Report(p, kandrel::err::RemoveSampleHolderWarning);
    if (p.bPortClosed == 1)
        return 0;
    EventsOff quiet(*this);
    int x0 = 0, y0 = 0;
    bool calibrated = true;
    if (measuring.s_bT_Mode == 1) {
        if (measuring.MeasuringMode != 0)
            SetTransmission(0);
        if (p.bPortClosed == 1)
            return 0;
        x0 = p.nTablePosX;
        y0 = p.nTablePosY;
        p.moveabsxy(table.s_nXYTableWhiteRefXT, table.s_nXYTableWhiteRefYT);
        if (qmx)
            p.SendCommand("D\r");
        calibrated = CalibrateTransmissionWhite(*this);
        if (calibrated)
            p.bCalSectionInitialized = 1;
    }
    if (qmx)
        p.SendCommand("U\r");
    else
        p.moveabsxy(x0, y0);
    return calibrated ? 1 : 0;
}
