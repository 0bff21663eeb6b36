// The service reports of the vq modular units and of the network QMX vq units: white tests per
// measurement condition, the units' potentiometer values and basic data, and the network unit's
// extended report fetched from the unit.
#include "control/ServiceReport.h"

#include "control/ModelTable.h"
#include "object/ErrorReport.h"
#include "object/ZudiruvOperations.h"
#include "util/Clock.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace kandrel;
namespace m = kandrel::models;

namespace {

// WaitFor codes that end a wait in this report: 3 closes a block or the extended report as good, 4
// as failed. Other nonzero codes keep the extended report's loop running.
constexpr int kReplyOk = 3;
constexpr int kReplyError = 4;
// Upper bound on the characters taken from a "Path=" message, in case its carriage return is
// absent.
constexpr std::size_t kDevicePathLimit = 260;

// The format carries its own carriage return. A format with one conversion may be used too, as
// snprintf ignores the surplus b. Two ints of 11 characters in "V%i=%i\r" need 26 bytes with the
// terminator, so 32 suffice.
void SendSetting(CZudiruvOperations& d, const char* format, int a, int b = 0)
{
    char command[32];
    std::snprintf(command, sizeof command, format, a, b);
    d.Protocol.SendCommand(command);
}

// Gives -1 both for a unit without an entry and for one that ReadInstrumentVersions marked as not
// reported, so callers need just a test for below zero.
int UnitVersion(const CZudiruvOperations& d, int unit)
{
    const auto found = d.Protocol.UnitVersions.find(unit);
    return found == d.Protocol.UnitVersions.end() ? -1 : found->second;
}

// The local name of the unit's extended report: the report's folder and base name with the unit
// file's extension.
std::string ExtendedReportPath(const std::string& reportPath, const std::string& devicePath)
{
    // Example: "out/report.txt" with the unit file "C:\data\svc.xml" gives folder "out/", base
    // "report" and extension ".xml", hence "out/report.xml". A backslash before the base name
    // becomes a slash.
    const std::size_t slash = reportPath.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? std::string() : reportPath.substr(0, slash) + "/";
    std::string base = slash == std::string::npos ? reportPath : reportPath.substr(slash + 1);
    // Without a dot rfind gives npos, and substr then keeps the whole name.
    base = base.substr(0, base.rfind('.'));
    // Without a separator find_last_of gives npos, and adding 1 wraps to 0, so the whole path is
    // taken as the name.
    const std::string deviceName = devicePath.substr(devicePath.find_last_of("\\/") + 1);
    const std::size_t dot = deviceName.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : deviceName.substr(dot);
    return folder + base + (extension.empty() || extension[0] == '.' ? extension : "." + extension);
}

} // namespace

// Runs the reflection and transmission tests for the modes the unit has, then writes parameters,
// basic data and potentiometer values, and parks. A cancel seen at one of the tests returns 0;
// otherwise the result is the verdict gathered by run.Write.
int CZudiruvOperations::WriteModularUnitReport(ReportFile& file)
{
    CMeasuringProtocol& p = Protocol;
    // This local hides the member of the same name, which is why the cancel flag is read through
    // this->run.
    ServiceRun run(file);
    // A reference, not a copy: after another Measure it shows the new values. The first
    // measurement of a condition is therefore copied into run before the repeat, and the factor
    // table is written from that copy.
    const ZudiruvData& r = measuring.s_ZudiruvData;
    WriteReportHeader(file, "2.1");
    TestRecognitionKey(file);
    if (measuring.s_bR_Mode == 1) {
        for (int condition = 0; condition < 3; ++condition) {
            file.Printf("Test Reflection Mode: M%u\n", static_cast<unsigned>(condition));
            p.moveabsxy(table.s_nXYTableMaxX - 100, get_ypos());
            SetReflection(0);
            conditions.nMeasurementCondition = condition;
            p.SetMeasurementCondition();
            Clock::sleepMs(200);
            Calibrate();
            Clock::sleepMs(200);
            // Leaves just the loop; the same flag is tested again below, where the function
            // returns 0.
            if (this->run.s_bCancel != 0)
                break;
            Measure(1, 0);
            *run.reflection = r;
            WriteReflectionResult(file, r);
            run.Write(CheckModularReflectionWhite(r.Delta_E));
            // Skips the repeat and the factor table. If a further condition follows, it is still
            // positioned and calibrated before the test after Calibrate ends the loop.
            if (this->run.s_bCancel != 0)
                continue;
            p.SendCommand("GC4\r");
            Measure(1, 0);
            run.Write(CheckReflectionRepeat(r.Delta_E, kReflectionRepeatOk));
            if (this->run.s_bCancel == 0)
                WriteFactorTable(file, *run.reflection, false);
        }
    }
    if (this->run.s_bCancel != 0)
        return 0;
    if (measuring.s_bT_Mode == 1) {
        // Without this capability V51 and V52 are set to 0 and the stored white position is zeroed
        // with them, so the moves in the loop below go to 0, 0.
        if (!p.Caps.modularBasicData) {
            SendSetting(*this, "V%i=%i\r", 51, 0);
            SendSetting(*this, "V%i=%i\r", 52, 0);
            table.s_nXYTableWhiteRefXT = 0;
            table.s_nXYTableWhiteRefYT = 0;
        }
        for (int condition = 0; condition < 3; ++condition) {
            file.Printf("\nTest Transmission Mode: M%u\n", static_cast<unsigned>(condition));
            p.moveabsxy(table.s_nXYTableWhiteRefXT, table.s_nXYTableWhiteRefYT);
            SetTransmission(0);
            conditions.nMeasurementCondition = condition;
            p.SetMeasurementCondition();
            Calibrate();
            if (this->run.s_bCancel != 0)
                return 0;
            Measure(1, 0);
            *run.transmission = r;
            WriteTransmissionResult(file, r);
            // The first measurement is judged by the lamp check; the second, after GC4, is judged
            // by the repeat check with its own tolerance.
            run.Write(CheckTransmissionLamp(r.Delta_E));
            p.SendCommand("GC4\r");
            Measure(1, 0);
            if (this->run.s_bCancel != 0)
                return 0;
            run.Write(CheckTransmissionRepeat(r.Delta_E, kVerifyTransmissionOk));
            WriteFactorTable(file, *run.transmission, true);
        }
    }
    // The transmission loop leaves the unit in transmission mode, so reflection is set again
    // before mode and parameters are written.
    SetReflection(0);
    WriteModeAndParameters(file);
    if (!p.Caps.modularBasicData)
        file.Text("Basic data not supported by instrument firmware.\n");
    else
        WriteInstrumentServiceInfo(file);
    if (!p.Caps.modularPlatformPotValues) {
        file.Text("GPVK / GPV5 not supported by platform firmware\n\n");
    } else {
        // Must come before UnitVersion, which just looks up what this call stored.
        p.ReadInstrumentVersions();
        // Pairs a unit with the line written when its firmware is too old for the values.
        const struct {
            int unit;
            const char* missing;
        } units[] = {{m::SpectralUnit, "GPVK / GPV5 not supported by spectral unit firmware\n\n"},
                     {m::TransmissionUnit, "GPVK / GPV5 not supported by transmission unit firmware\n\n"}};
        for (const auto& u : units) {
            const int version = UnitVersion(*this, u.unit);
            // A unit that did not report gets no line at all; the text about missing support is
            // for units that are present.
            if (version < 0)
                continue;
            if (!m::ModularUnitHasPotValues(version))
                file.Text(u.missing);
            else
                WritePotValues(file, u.unit);
        }
    }
    if (p.Caps.modularParksWithGC3)
        p.SendCommand("GC3\r");
    else
        p.moveabsxy(260, 0);
    return run.verdict.Value();
}

// Returns -1 when the report cannot be opened, and 0 on a cancel, a closed port, a failed write or
// a missing extended report. Otherwise it returns the test verdict, or the unit's own answer once
// it has finished its extended report.
int CZudiruvOperations::WriteNetworkUnitReport(const char* path, int flag)
{
    CMeasuringProtocol& p = Protocol;
    Report(p, err::RemoveSampleHolderWarning);
    ReportFile file;
    std::string reportPath;
    if (!OpenServiceReport(*this, file, path, reportPath))
        return -1;
    // The loops below select one condition at a time with SMC, so measuring several at once is
    // switched off first.
    if (conditions.s_bMultiMeasurementConditionEnabled == 1)
        SetMultiMeasurementCondition(0);
    ServiceRun run(file);
    const ZudiruvData& r = measuring.s_ZudiruvData;
    WriteReportHeader(file, "2.2");
    if (p.bPortClosed == 1)
        return 0;
    // A named local, so it lasts until the function returns, whichever of the returns below is
    // taken.
    EventsOff events(linkSettings.s_nEnableEvents);
    SetReflection(0);
    if (p.bPortClosed == 1)
        return 0;
    // Writes the cancel line as a side effect, so a true result must be followed by a return or
    // the line would appear twice. It is asked at the start of a condition; a cancel during a
    // condition takes effect at the next test.
    const auto cancelled = [&]() {
        if (this->run.s_bCancel == 0)
            return false;
        file.Text("Service report creation canceled.\n");
        return true;
    };
    if (measuring.s_bR_Mode == 1) {
        for (int condition = 0; condition < 3; ++condition) {
            if (cancelled())
                return 0;
            file.Printf("Test Reflection Mode: M%i\n", condition);
            SendSetting(*this, "SMC=%i\r", condition);
            p.moveabsxy(table.s_nXYTableMaxX - 100, get_ypos());
            Clock::sleepMs(200);
            p.moveabsxy(table.s_nXYTableMaxX - 200, 100);
            p.SendCommand("D\r");
            Calibrate();
            Clock::sleepMs(200);
            Measure(1, 0);
            *run.reflection = r;
            WriteReflectionResult(file, r);
            run.Write(CheckReflectionWhite(r.Delta_E, r.Integration_Time));
            // V115 is set to 1 for this repeat alone and put back to 0 before GC5, so the next
            // condition starts with it cleared.
            if (p.Caps.networkRepeatsReflection) {
                p.SendCommand("GC4\r");
                SendSetting(*this, "V%i=%i\r", 115, 1);
                Measure(1, 0);
                run.Write(CheckReflectionRepeat(r.Delta_E, kReflectionRepeatOk));
                SendSetting(*this, "V%i=%i\r", 115, 0);
                p.SendCommand("GC5\r");
            }
            WriteFactorTable(file, *run.reflection, false);
        }
        // The loop ends with condition 2 selected; this selects condition 1 again.
        SendSetting(*this, "SMC=%i\r", 1);
    }
    if (measuring.s_bT_Mode == 1) {
        SetTransmission(0);
        for (int condition = 0; condition < 3; ++condition) {
            if (cancelled())
                return 0;
            file.Printf("\nTest Transmission Mode: M%i\n", condition);
            SendSetting(*this, "SMC=%i\r", condition);
            p.moveabsxy(table.s_nXYTableWhiteRefXT, table.s_nXYTableWhiteRefYT);
            Calibrate();
            Measure(1, 0);
            *run.transmission = r;
            WriteTransmissionResult(file, r);
            run.Write(CheckTransmissionWhite(r.Delta_E, r.Integration_Time));
            Measure(1, 0);
            run.Write(CheckTransmissionRepeat(r.Delta_E, kVerifyTransmissionOk));
            WriteFactorTable(file, *run.transmission, true);
        }
    }
    // Read before the move because the motor test below is given this position.
    const int y = get_ypos();
    p.moveabsxy(0, y);
    Clock::sleepMs(200);
    SetReflection(0);
    if (p.Caps.networkTestsMotors)
        WriteMotorTest(*this, file, y);
    // Here a zero result ends the report, unlike in the modular report, which ignores it.
    if (WriteModeAndParameters(file) == 0)
        return 0;
    file.Text("Actual Parameter Settings spectralunit: \n");
    // The answer comes as two blocks, and both must end with code 3 or the report fails. If the
    // command cannot be sent, the heading stays without values and the report goes on.
    if (p.SendString("C9\r")) {
        for (int block = 0; block < 2; ++block) {
            if (p.WaitFor(10, 1) != kReplyOk)
                return 0;
            file.Reply(linkSettings.s_RxBuffer);
        }
    }
    if (!p.Caps.networkPlatformPotValues) {
        file.Text("GPVK / GPV5 not supported by platform firmware\n\n");
    } else {
        p.ReadInstrumentVersions();
        if (!m::NetworkSpectralUnitHasPotValues(UnitVersion(*this, m::SpectralUnit)))
            file.Text("GPVK / GPV5 not supported by spectral unit firmware\n\n");
        else
            WritePotValues(file, 1);
    }
    // The version looked up here comes from the read above or, when that branch was skipped, from
    // an earlier one.
    if (p.bPortClosed != 1) {
        if (!p.Caps.networkPlatformTransmissionPotValues)
            file.Text("TGPVK / TGPV5 not supported by platfrom firmware\n\n");
        else if (!m::NetworkTransmissionUnitHasPotValues(UnitVersion(*this, m::TransmissionUnit)))
            file.Text("GPVK / GPV5 not supported by transmission unit firmware\n\n");
        else
            WritePotValues(file, 2);
    }
    if (p.Caps.networkBasicData)
        WriteInstrumentServiceInfo(file);
    // Closed before the result is decided, as a failed write makes the report count as failed even
    // when the tests passed.
    const bool written = file.Close();
    p.SendCommand("U\r");
    if (this->run.s_bCancel != 0 || !written)
        return 0;
    if (flag != 0 || !p.Caps.networkExtendedReport)
        return run.verdict.Value();

    // The unit builds its extended report and names the file it wrote.
    if (!p.SendString("CREATE_SERVICE_INFO\r")) {
        Report(p, err::ExtendedServiceReportMissing);
        return run.verdict.Value();
    }
    int result = run.verdict.Value();
    std::string devicePath;
    bool stopSent = false;
    // Waits through any number of messages until code 3, code 4 or a timeout. A cancel sends STOP
    // once and keeps waiting, so the unit's closing answer is still read here and not by a later
    // command.
    for (;;) {
        const int code = p.WaitFor(300, 0);
        Clock::sleepMs(2);
        if (this->run.s_bCancel != 0 && !stopSent) {
            p.SendString("STOP\r");
            stopSent = true;
        }
        // A timeout keeps the test verdict, but the function still returns 0 below if no path has
        // arrived.
        if (code == 0) {
            Report(p, err::ServiceReportTimeout);
            break;
        }
        // Examined before the codes, so a path in the closing message is not lost; a later path
        // replaces an earlier one. "Path=svc.xml\r" gives "svc.xml", the 5 skipping "Path=".
        if (const char* at = std::strstr(linkSettings.s_RxBuffer, "Path=")) {
            const char* begin = at + 5;
            const char* end = std::strchr(begin, '\r');
            devicePath.assign(begin, std::min<std::size_t>(end ? end - begin : std::strlen(begin), kDevicePathLimit));
        }
        if (code == kReplyOk) {
            // From here the unit's answer replaces the test verdict: 1 for code 3, 0 for code 4.
            result = 1;
            break;
        }
        if (code == kReplyError) {
            result = 0;
            break;
        }
    }
    if (devicePath.empty())
        return 0;
    const std::string local = ExtendedReportPath(reportPath, devicePath);
    // The result counts only when the file was also fetched; a failed transfer gives 0.
    if (GetFile(devicePath.data(), local.c_str(), nullptr) != 1)
        return 0;
    return result;
}
