// Measuring the calibration data: the white data of reflection and transmission written to the
// calibration-data file, and the absolute transmission white kept in memory for the next
// transmission calibration.
#include "api/ErrorCatalogue.h"
#include "api/ErrorReport.h"
#include "api/ZudiruvOperations.h"
#include "control/CalibrationDataFile.h"
#include "control/ModelTable.h"
#include "link/Clock.h"

#include <algorithm>

namespace m = kandrel::models;

namespace {

constexpr int kFirstSlot = 38, kLastSlot = 78;

// Keeps the client's do-events handler quiet while calibration data are measured.
class EventsOff {
public:
    explicit EventsOff(CZudiruvOperations& d) : d_(d), saved_(d.s_nEnableEvents) { d.s_nEnableEvents = 0; }
    ~EventsOff() { d_.s_nEnableEvents = saved_; }
    EventsOff(const EventsOff&) = delete;
    EventsOff& operator=(const EventsOff&) = delete;

private:
    CZudiruvOperations& d_;
    int saved_;
};

// The transmission reference calibrated at the open-beam position; the stored data are not
// applied first, and the next transmission calibration applies the new ones.
void CalibrateTransmissionWhite(CZudiruvOperations& d)
{
    CInstrumentProtocol& p = d.Protocol;
    p.bTransRefApplied = 1;
    d.Calibrate();
    p.bTransRefApplied = 0;
    const ZudiruvData& r = d.s_ZudiruvData;
    p.nCalTIntTime = static_cast<std::int32_t>(r.Integration_Time);
    std::copy(r.White_Standard + kFirstSlot, r.White_Standard + kLastSlot + 1, p.CalTW.begin() + kFirstSlot);
    std::copy(r.White_Signal + kFirstSlot, r.White_Signal + kLastSlot + 1, p.CalTBW.begin() + kFirstSlot);
}

} // namespace

int CZudiruvOperations::GetCalibrationData(const char* path)
{
    CInstrumentProtocol& p = Protocol;
    const bool qmx = m::IsQmx(s_pModel);
    if (qmx)
        kandrel::Report(p, kandrel::err::RemoveSampleHolder);
    // Without a link the file keeps its old section instead of a head that promises data.
    if (p.bPortClosed == 1)
        return 0;
    const std::string file = kandrel::CalibrationFileForWriting(*this, path);
    const std::string section = kandrel::CalibrationSection(*this);
    bool written = kandrel::StartCalibrationSection(*this, file, section);
    EventsOff quiet(*this);
    SetAperture(s_nMeasuringApertureMin);
    SetReflection(0);
    const ZudiruvData& r = s_ZudiruvData;
    if (s_bR_Mode == 1) {
        p.moveabsxy(s_nXYTableMaxX - 100, get_ypos());
        kandrel::Clock::sleepMs(200);
        if (qmx) {
            p.moveabsxy(s_nXYTableMaxX - 200, 100);
            p.SendCommand("D\r");
        }
        Calibrate();
        p.nCalRIntTime = static_cast<std::int32_t>(r.Integration_Time);
        std::copy(r.White_Standard + kFirstSlot, r.White_Standard + kLastSlot + 1, p.CalRW.begin() + kFirstSlot);
        std::copy(r.White_Signal + kFirstSlot, r.White_Signal + kLastSlot + 1, p.CalRBW.begin() + kFirstSlot);
        written = kandrel::WriteCalibrationHalf(*this, file, section, false) && written;
    }
    if (s_bT_Mode == 1) {
        p.moveabsxy(s_nXYTableWhiteRefXT, s_nXYTableWhiteRefYT);
        SetTransmission(0);
        CalibrateTransmissionWhite(*this);
        written = kandrel::WriteCalibrationHalf(*this, file, section, true) && written;
    }
    SetReflection(0);
    if (qmx)
        p.SendCommand("U\r");
    // A file that could not be written is a failure, not calibration data.
    return written ? 1 : 0;
}

int CZudiruvOperations::GetTransmissionAbsCalibrationData(int prompt)
{
    CInstrumentProtocol& p = Protocol;
    const bool qmx = m::IsQmx(s_pModel);
    if (qmx && prompt != 0)
        kandrel::Report(p, kandrel::err::RemoveSampleHolderWarning);
    if (p.bPortClosed == 1)
        return 0;
    EventsOff quiet(*this);
    int x0 = 0, y0 = 0;
    if (s_bT_Mode == 1) {
        if (MeasuringMode != 0)
            SetTransmission(0);
        if (p.bPortClosed == 1)
            return 0;
        x0 = p.nTablePosX;
        y0 = p.nTablePosY;
        p.moveabsxy(s_nXYTableWhiteRefXT, s_nXYTableWhiteRefYT);
        if (qmx)
            p.SendCommand("D\r");
        CalibrateTransmissionWhite(*this);
        p.bCalSectionInitialized = 1;
    }
    if (qmx)
        p.SendCommand("U\r");
    else
        p.moveabsxy(x0, y0);
    return 1;
}
