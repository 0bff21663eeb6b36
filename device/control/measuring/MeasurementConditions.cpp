// Measurement conditions, multi-condition measuring, the aperture and the switch between
// reflection and transmission, as commands to the instrument.
#include "object/DebugMessage.h"
#include "object/ErrorCatalogue.h"
#include "object/ErrorReport.h"
#include "object/ZudiruvOperations.h"
#include "control/ConditionSwitch.h"
#include "control/ParameterBlocks.h"
#include "util/Clock.h"
#include "util/CLocaleScope.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kReplyError = 4;
constexpr int kReplyData = 100;

// Sets parameter 154 to the multi-condition flag, forcing M1 while it is on.
int SendMultiConditionFlag(CZudiruvOperations& d)
{
    const int flag = d.conditions.nMultiMeasurementCondition == 1 ? 1 : 0;
    // The stored condition changes before the command goes out, so it stays at 1 even when sending
    // fails.
    if (flag)
        d.conditions.nMeasurementCondition = 1;
    return d.Protocol.SendCommand(flag ? "V154=1\r" : "V154=0\r");
}

// After an "ERROR" to a mode switch: the mode the instrument is really in.
void ReadBackMeasuringMode(CZudiruvOperations& d, char smallWhen)
{
    if (!d.Protocol.SendString("C3\r"))
        return;
    if (d.Protocol.WaitFor(3, 0) == kReplyData)
        kandrel::ApplyMeasuringModeText(d, d.linkSettings.s_RxBuffer, smallWhen);
}

// Sends a mode command and brings the library's state in line with the answer. An accepted switch
// reloads the parameters; an error reply leads to a read-back of the real mode, then the report
// and 0. A SendCommand result other than 1 is handed back as it is, with no report from here.
int SwitchMode(CZudiruvOperations& d, const char* command, const kandrel::ErrorMessage& failure, char smallWhen)
{
    const int result = d.Protocol.SendCommand(command);
    if (result != 1)
        return result;
    // SendCommand can return 1 although the instrument answered with an error, so the reply code
    // needs its own test.
    if (d.linkSettings.nReturnCode != kReplyError) {
        d.LoadParameters();
        return 1;
    }
    ReadBackMeasuringMode(d, smallWhen);
    kandrel::Report(d.Protocol, failure);
    return 0;
}

} // namespace

// Units without measurement conditions get no command and count as success. A value outside 0 to 3
// is corrected in the stored settings as well: 7 goes out as "SMC=1" and later calls find 1.
int CMeasuringProtocol::SetMeasurementCondition()
{
    CZudiruvOperations& d = *Owner;
    if (!d.Protocol.Caps.measurementConditions)
        return 1;
    if (d.conditions.nMeasurementCondition < 0 || d.conditions.nMeasurementCondition > 3) {
        DebugMessage("Measurement condition not defined, use default M1");
        d.conditions.nMeasurementCondition = 1;
    }
    char command[16];
    std::snprintf(command, sizeof command, "SMC=%i\r", d.conditions.nMeasurementCondition);
    return SendCommand(command);
}

// The flag must go first, because sending it may force the stored condition to 1. With the
// multi-condition flag on and condition 2 stored, the instrument gets "V154=1" and then "SMC=1";
// in the other order it would be told 2 while the library holds 1.
int CMeasuringProtocol::ApplyMeasurementCondition()
{
    CZudiruvOperations& d = *Owner;
    if (d.conditions.s_bMultiMeasurementConditionEnabled != 1)
        return SetMeasurementCondition();
    if (!SendMultiConditionFlag(d))
        return 0;
    return SetMeasurementCondition() != 0 ? 1 : 0;
}

// The value is stored even while multi-condition measuring is disabled, so a later
// ApplyMeasurementCondition can still send it once that is enabled.
int CZudiruvOperations::SetMultiMeasurementCondition(int value)
{
    conditions.nMultiMeasurementCondition = value;
    if (conditions.s_bMultiMeasurementConditionEnabled != 1)
        return 1;
    return SendMultiConditionFlag(*this);
}

double CZudiruvOperations::GetAperture()
{
    if (!Protocol.Caps.apertureQuery)
        return 0.0;
    if (!Protocol.SendString("GA\r"))
        return -1.0;
    if (Protocol.WaitFor(5, 0) != kReplyData)
        return 0.0;
    const char* at = std::strstr(linkSettings.s_RxBuffer, "Aperture=");
    // strtod takes its decimal separator from the locale; under one with a decimal comma, "4.5"
    // would be read as 4.
    const kandrel::CLocaleScope cLocale;
    // The 9 skips the length of "Aperture=".
    return at ? std::strtod(at + 9, nullptr) : 0.0;
}

int CZudiruvOperations::SetAperture(int size)
{
    // These units get no command, just a wait of three seconds in all, and the result is 0.
    if (Protocol.Caps.pausesInsteadOfAperture) {
        for (int i = 0; i < 3; ++i)
            kandrel::Clock::sleepMs(1000);
        return 0;
    }
    if (!Protocol.Caps.apertureSettable)
        return 0;
    const double current = GetAperture();
    // The test above 0 keeps GetAperture's 0.0 and -1.0 from passing as a match; with either, the
    // command is sent.
    if (current > 0.0 && current == size)
        return 1; // the aperture asked for is in place already
    char command[32];
    std::snprintf(command, sizeof command, "V79=%i\r", size);
    const int result = Protocol.SendCommand(command);
    if (result == 1 && linkSettings.nReturnCode == kReplyError) {
        const std::string millimetres = std::to_string(size);
        kandrel::Report(Protocol, kandrel::err::ApertureChangeFailed, {millimetres.c_str()});
    }
    return result;
}

int CMeasuringProtocol::AdjustApertureToPatchSize(ZudiruvTarget* target)
{
    if (!target)
        return 0;
    return Owner->SetAperture(kandrel::ApertureForPatches(*target, Owner->measuring.s_nMeasuringApertureMax));
}

int CZudiruvOperations::SetTransmission(int number)
{
    Protocol.bTransRefApplied = 1;
    char command[32];
    std::snprintf(command, sizeof command, "T%i\r", number);
    return SwitchMode(*this, command, kandrel::err::NoTransmissionMode, 0);
}

int CZudiruvOperations::SetReflection(int)
{
    return SwitchMode(*this, "R\r", kandrel::err::NoReflectionMode, '0');
}
