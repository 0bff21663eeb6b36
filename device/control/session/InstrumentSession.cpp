// Finding an instrument on a link (the probe), opening and closing its session, and the raw
// parameter command.
#include "object/DebugMessage.h"
#include "object/DeviceConnectionInfo.h"
#include "object/ErrorCatalogue.h"
#include "object/ErrorReport.h"
#include "object/ZudiruvOperations.h"
#include "control/UsbRate.h"
#include "control/ModelTable.h"
#include "control/ParameterBlocks.h"
#include "util/Clock.h"
#include "link/FtdiLibrary.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

constexpr int kReplyData = 100;
constexpr int kProbeOpenRate = 460800;
// The rates the probe tries after the open rate, and those the session start tries.
constexpr int kProbeRates[] = {921600, 1250000, 57600, 9600, 1000000, 460800};
// InitCore walks this list with a fixed bound of 6, which must change with the number of entries.
constexpr int kSessionRates[] = {1250000, 57600, 9600, 921600, 1000000, 460800};

bool IsTcpDevice(const CZudiruvOperations& d)
{
    return d.linkSettings.ConnectionInfo && d.linkSettings.ConnectionInfo->nType == DeviceConnectionInfo::kTcp;
}

// Drops a half-received frame, so that its remains are not joined to the first bytes of the next
// link.
void ResetReceiveState(CMeasuringProtocol& p)
{
    p.nReplyLength = 0;
    p.nFrameCount = 0;
    p.bInFrame = 0;
    p.FrameParser = {};
}


// Asks the model over the open TCP connection; a silent instrument marks the link closed.
int IdentifyOverTcp(CZudiruvOperations& d)
{
    const int identified = d.Protocol.IdentifyModel();
    if (identified == 0) {
        d.Protocol.bPortClosed = 1;
        d.ReportTcpError("TCP connection established, but instrument does not answer.", 0);
    }
    return identified;
}

// Opens the port at a known rate and asks the model; a silent instrument closes the port again.
int IdentifyAtRate(CMeasuringProtocol& p, int port, int baudRate)
{
    if (!p.OpenPort(port, baudRate))
        p.bPortClosed = 1;
    const int identified = p.IdentifyModel();
    if (identified == 0) {
        p.ClosePort();
        p.bPortClosed = 1;
    }
    return identified;
}

// Keeps a folder that is already set. After a failed getcwd the buffer's content is undefined, so
// it is emptied again.
void FillWorkingFolder(CZudiruvOperations& d)
{
    if (d.paths.s_pZudiruvPath[0] == 0 && !::getcwd(d.paths.s_pZudiruvPath, sizeof d.paths.s_pZudiruvPath))
        d.paths.s_pZudiruvPath[0] = 0;
}

} // namespace

// Probes by one of three routes: TCP, the given rate, or a search through the rates when baudRate
// is 0. The routes leave their outcome in bPortClosed and identified, from which the result is
// formed, and the link is closed again whether or not an instrument was found. With a session
// already open it returns 1 and touches nothing.
int CZudiruvOperations::GetInstrument(int port, int baudRate)
{
    CMeasuringProtocol& p = Protocol;
    if (p.bSessionOpen == 1)
        return 1;
    std::snprintf(identity.s_pModel, sizeof identity.s_pModel, "ERROR");
    p.ResolveCapabilities();
    FillWorkingFolder(*this);
    p.bPortClosed = 0;
    // Holds for the probe alone; it is cleared just before the final return, so a new early return
    // would have to clear it too.
    p.bQuietOpen = 1;
    ResetReceiveState(p);
    int identified = 0;
    if (IsTcpDevice(*this)) {
        if (Protocol.hSocket == kandrel::kInvalidFd) {
            if (!OpenTcpConnection()) {
                p.bPortClosed = 1;
            } else {
                linkSettings.s_nEnableSocket = 1;
                // Has to follow a change of s_nEnableSocket; the same pair of steps is repeated
                // when the probe closes the connection.
                p.ChooseTransport();
                identified = IdentifyOverTcp(*this);
                if (identified != 0)
                    p.bPortClosed = 0;
                if (run.s_bCancel)
                    p.bPortClosed = 1;
            }
        }
    } else if (baudRate != 0) {
        identified = IdentifyAtRate(p, port, baudRate);
        if (identified == -1) {
            kandrel::Report(p, kandrel::err::SpectralUnitDetached);
        }
    } else if (!p.OpenPort(port, kProbeOpenRate)) {
        // The assignment inside the condition is intended: only a silent instrument (0) enters the
        // rate search, while -1 falls to the last branch and a positive version needs nothing
        // more.
        p.bPortClosed = 1;
    } else if ((identified = p.IdentifyModel()) == 0) {
        for (int rate : kProbeRates) {
            p.DoEvents();
            // Cleared for the try and set again after silence, so after the loop the flag tells
            // how the last rate tried went.
            p.bPortClosed = 0;
            kandrel::TryUsbRate(p, rate);
            char text[64];
            std::snprintf(text, sizeof text, "Baudrate: %li\n", static_cast<long>(rate));
            if (p.DebugMessageHandler)
                p.DebugMessageHandler(text);
            identified = p.IdentifyModel();
            if (identified != 0) {
                p.bPortClosed = 0;
                if (identified == -1)
                    kandrel::Report(p, kandrel::err::SpectralUnitDetached);
                break;
            }
            p.bPortClosed = 1;
            if (run.s_bCancel)
                break;
        }
    } else if (identified == -1) {
        kandrel::Report(p, kandrel::err::SpectralUnitDetached);
    }
    // A detached spectral unit counts as not found, although something did answer.
    const int result = p.bPortClosed == 1 || identified == -1 ? 0 : 1;
    if (linkSettings.s_nEnableSocket == 1) {
        CloseTcpConnection();
        linkSettings.s_nEnableSocket = 0;
        p.ChooseTransport();
    } else {
        p.ClosePort();
    }
    p.bQuietOpen = 0;
    return result;
}

// Opens the TCP connection first where one is needed, because InitCore chooses its route by
// s_nEnableSocket. A connection that is already open is reused.
int CZudiruvOperations::Init(int port, int baudRate)
{
    // Makes the decimal separator a point for printf and strtod alike. The setting applies to the
    // whole process.
    std::setlocale(LC_NUMERIC, "C");
    if (IsTcpDevice(*this) && Protocol.hSocket == kandrel::kInvalidFd) {
        if (!OpenTcpConnection())
            return 0;
        linkSettings.s_nEnableSocket = 1;
        Protocol.ChooseTransport();
    }
    if (!InitCore(port, baudRate))
        return 0;
    // The capabilities are known only after InitCore. A failed MQTT connection does not fail the
    // session.
    if (Protocol.Caps.networkUnit && linkSettings.s_nEnableSocket == 1) {
        SetupMqttClient();
        if (linkSettings.bMqttConnected)
            InitMqttIdentity();
    }
    return 1;
}

namespace {

// Resets what a new session must not inherit from the last one.
void ResetSessionState(CZudiruvOperations& d)
{
    CMeasuringProtocol& p = d.Protocol;
    d.identity.s_pInstrumentVersion[0] = 0;
    d.run.nLastError = 0;
    d.run.s_bCancel = 0;
    p.ResetSpectralCache();
    p.BpCoefficients = {};
    p.BpChecksum = 0;
    p.BpFlags = {};
    p.BpWork1.fill(1.0); // the factor table after the normalisation
    d.corrections.s_nCorrMode = 0;
    d.corrections.s_fCorrFactor = 1.0;
    d.corrections.s_nFitOrder = 1;
    const double coefficients[6] = {300.0, 3.5, 0, 0, 0, 0};
    // Copies as many bytes as the destination holds, so the local array must not be shorter than
    // s_fCoef.
    std::memcpy(d.corrections.s_fCoef, coefficients, sizeof d.corrections.s_fCoef);
    std::memset(d.corrections.s_fCoef_1, 0, sizeof d.corrections.s_fCoef_1);
    d.measuring.s_bLogVal = 0;
    d.corrections.s_Extrapolate = 0;
    ZudiruvData& r = d.measuring.s_ZudiruvData;
    r.Counts_Condition = -1;
    r.Multi_Condition = 0;
    r.Second_Exposure = 0;
    r.White_Calibrated = 0;
    std::memset(r.Dark_Counts, 0, sizeof r.Dark_Counts);
    for (double& b : r.Bands)
        b = 1.0;
    for (double& w : r.White_Signal)
        w = 32767.0;
    r.Slope_Factor = 1.0;
    r.Position_X = 0;
    r.Position_Y = 0;
    r.Sample_Name[0] = 0;
    p.LastCalibrationTag[0] = 0;
    ResetReceiveState(p);
    p.bPortClosed = 0;
}

} // namespace

// Resets the state, identifies the instrument, loads parameters, unit versions and calibration
// data, and marks the session open last, so the failure returns leave bSessionOpen untouched. A
// boot manager skips the loading, but its session still opens.
int CZudiruvOperations::InitCore(int port, int baudRate)
{
    CMeasuringProtocol& p = Protocol;
    ResetSessionState(*this);
    // The process priority is left as it is: a real-time class can freeze the host.
    FillWorkingFolder(*this);

    int identified = 0;
    if (linkSettings.s_nEnableSocket == 1) {
        identified = IdentifyOverTcp(*this);
    } else if (baudRate != 0) {
        identified = IdentifyAtRate(p, port, baudRate);
    } else {
        p.ClosePort();
        if (!p.OpenPort(port, kProbeOpenRate)) {
            p.bPortClosed = 1;
            return 0;
        }
        identified = p.IdentifyModel();
        // The port stays open while the device's rate is changed between tries. The loop stops at
        // the first nonzero answer, so -1 ends the search too and is reported below.
        for (int i = 0; identified == 0 && i < 6; ++i) {
            kandrel::TryUsbRate(p, kSessionRates[i]);
            identified = p.IdentifyModel();
        }
        if (identified == 0)
            return 0;
    }
    if (identified == -1) {
        kandrel::Report(p, kandrel::err::SpectralUnitDetached);
        return 0;
    }
    if (!p.Caps.bootManager) {
        // Catches a silent instrument on the TCP and fixed-rate routes, whose helpers set this
        // flag instead of returning here.
        if (p.bPortClosed == 1) {
            kandrel::Report(p, kandrel::err::NoAnswer);
            return 0;
        }
        if (!LoadParameters()) {
            p.ClosePort();
            p.bPortClosed = 1;
            return 0;
        }
        if (p.Caps.readsUnitVersions && p.SendString("GIV\r")) {
            std::string joined;
            // The reply has no known number of lines; a wait that brings no further data ends it.
            // The first carriage return of a line becomes a space, and the last character is
            // dropped at the end: "A 1\r" and "B 2\r" give "A 1 B 2".
            while (p.WaitFor(1, 0) == kReplyData) {
                kandrel::Clock::sleepMs(2);
                std::string line(linkSettings.s_RxBuffer);
                if (const std::size_t cr = line.find('\r'); cr != std::string::npos)
                    line[cr] = ' ';
                joined += line;
            }
            if (!joined.empty())
                joined.pop_back();
            std::snprintf(identity.s_pInstrumentVersion, sizeof identity.s_pInstrumentVersion, "%s", joined.c_str());
        }
        LoadCalibrationData();
    }
    p.bSessionOpen = 1;
    return 1;
}

// Reads the versions afresh, so a unit removed during the session is noticed. The spectral unit is
// needed in every mode, the transmission unit only when MeasuringMode is 0. A failed read returns
// 0 without a report.
int CZudiruvOperations::CheckUnitsAttached()
{
    CMeasuringProtocol& p = Protocol;
    if (!p.ReadInstrumentVersions())
        return 0;
    if (p.UnitVersions[kandrel::models::SpectralUnit] < 0) {
        kandrel::Report(p, kandrel::err::SpectralUnitDetached);
        return 0;
    }
    if (measuring.MeasuringMode != 0)
        return 1;
    if (p.UnitVersions[kandrel::models::TransmissionUnit] >= 0)
        return 1;
    kandrel::Report(p, kandrel::err::TransmissionUnitMissing);
    return 0;
}

// V154=0 has to go out while the link is still usable, hence before ClosePort and, over TCP, only
// with a valid socket. The result is 1 in all cases.
int CZudiruvOperations::Close()
{
    if (linkSettings.s_nEnableSocket == 0) {
        if (conditions.s_bMultiMeasurementConditionEnabled == 1)
            Protocol.SendCommand("V154=0\r");
        Protocol.ClosePort();
    } else if (Protocol.hSocket != kandrel::kInvalidFd && conditions.s_bMultiMeasurementConditionEnabled == 1) {
        Protocol.SendCommand("V154=0\r");
    }
    Protocol.ResetState();
    Protocol.bSessionOpen = 0;
    return 1;
}

int CZudiruvOperations::CloseInstrumentLink()
{
    return Close();
}

// Returns 1 without sending anything when ParameterCommand yields no command for this number and
// these capabilities; otherwise the result is that of the send.
int CZudiruvOperations::SetParameter(int number, int value)
{
    std::string command;
    if (!kandrel::ParameterCommand(number, value, Protocol.Caps, command))
        return 1;
    return Protocol.SendCommand(command.c_str());
}

// Sets the USB device to `rate` when the driver is there; the rate is kept only when it took.
void kandrel::TryUsbRate(CMeasuringProtocol& p, int rate)
{
    // Without a driver, device handle or entry point the rate simply stays as it is. Nothing is
    // returned, so callers find out by asking for the model again.
    if (kandrel::FtdiLibraryVersion() == 0 || !p.hFtdi || !kandrel::Ftdi().SetBaudRate)
        return;
    if (kandrel::Ftdi().SetBaudRate(p.hFtdi, static_cast<std::uint32_t>(rate)) != kandrel::kFtOk)
        return;
    // Flow control is off at 9600 and RTS/CTS at the other rates. It is set after the rate was
    // accepted, and skipped if the library lacks the function.
    if (kandrel::Ftdi().SetFlowControl)
        kandrel::Ftdi().SetFlowControl(p.hFtdi, rate == 9600 ? kandrel::kFtFlowNone : kandrel::kFtFlowRtsCts, 0, 0);
    p.nActualBaudRate = rate;
}
