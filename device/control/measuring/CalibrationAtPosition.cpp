// Readings around the calibration: the plain dark reading, the transmission reference taken where
// the table stands, and the state of the reference-white slider.
#include "object/ZudiruvOperations.h"
#include "control/CalibrationSteps.h"
#include "util/Clock.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>


namespace {

// Wraps the white calibration for special cases and queries the instrument about its slider.
// CalibrateOnActualPosition redirects the calibration to where the table stands by changing
// instrument parameters around a call to Calibrate, and puts them back afterwards whatever the
// outcome.
constexpr int kReplyData = 100;

int SendParameter(CMeasuringProtocol& p, int number, int value)
{
    char command[48];
    std::snprintf(command, sizeof command, "V%i=%i\r", number, value);
    return p.SendCommand(command);
}

} // namespace

int CZudiruvOperations::GetDark()
{
    return kandrel::RepeatedDarkReading(*this, 0, nullptr);
}

int CZudiruvOperations::CalibrateOnActualPosition()
{
    CMeasuringProtocol& p = Protocol;
    if (!p.Caps.calibratesInPlace)
        return 0;
    if (measuring.MeasuringMode == 1)
        return Calibrate();
    if (!CheckUnitsAttached())
        return 0;
    if (p.Caps.parameter166) {
        // Parameter 166 is set back to 0 even when setting it or calibrating failed.
        const int result = SendParameter(p, 166, 1) == 1 ? Calibrate() : 0;
        SendParameter(p, 166, 0);
        return result;
    }
    // Parameters 51 and 52 hold the white reference position, so the present one is lent to them
    // for this calibration. If either cannot be restored, the result is 0 even after a good
    // calibration.
    int result = SendParameter(p, 51, get_xpos());
    if (result == 1)
        result = SendParameter(p, 52, get_ypos());
    if (result == 1)
        result = Calibrate();
    const int restoredX = SendParameter(p, 51, table.s_nXYTableWhiteRefXT);
    const int restoredY = SendParameter(p, 52, table.s_nXYTableWhiteRefYT);
    return restoredX != 0 && restoredY != 0 ? result : 0;
}

int CZudiruvOperations::GetReferenceWhiteSwitch()
{
    CMeasuringProtocol& p = Protocol;
    int sent = 0, code = 0;
    // Asks twice without leaving early; only the second answer is evaluated.
    for (int i = 0; i < 2; ++i) {
        sent = p.SendString("C6=1\r");
        code = sent == 1 ? p.WaitFor(10, 0) : 0;
        kandrel::Clock::sleepMs(2);
    }
    if (sent != 1 || code != kReplyData)
        return -1;
    const char* at = std::strstr(linkSettings.s_RxBuffer, "C6-1=");
    if (!at)
        return -1;
    const char* first = at + 5;
    // The comma after the first number; an empty first number is skipped over.
    const char* comma = *first ? std::strchr(first + 1, ',') : nullptr;
    const char* lineEnd = std::strchr(first, '\r');
    if (!comma || (lineEnd && comma > lineEnd))
        return -1;
    // Takes the second number of the line: "C6-1=1,0" gives 0.
    return std::atoi(comma + 1);
}
