// Test blocks of the service report that several variants share: the recognition key, the measuring
// mode with the parameter blocks, the potentiometer values and the unit's basic data.
#include "control/ServiceReport.h"

#include "object/ZudiruvOperations.h"
#include "util/Clock.h"

#include <cstring>
#include <string>

using namespace kandrel;

namespace {

constexpr int kReplyOk = 3;
constexpr int kReplyData = 100;
constexpr std::size_t kModeLimit = 99;

bool IsControl(char c)
{
    // The cast keeps characters from 0x80 up from counting as control characters where char is
    // signed and they would be negative.
    return static_cast<unsigned char>(c) < 0x20;
}

// Sends a block query and copies its answer; false when it did not end with "OK".
bool CopyBlock(CZudiruvOperations& d, ReportFile& file)
{
    // Copies the whole receive buffer, so it must run before another command reuses that buffer.
    // Success also resets bPortClosed.
    if (d.Protocol.WaitFor(10, 1) != kReplyOk)
        return false;
    file.Reply(d.linkSettings.s_RxBuffer);
    d.Protocol.bPortClosed = 0;
    return true;
}

} // namespace

void CZudiruvOperations::TestRecognitionKey(ReportFile& file)
{
    file.Text("Test Target Recognition Key:\n");
    if (Protocol.GetKey() == 1) {
        file.Text("Key=1\n");
        file.Text("eject target\n");
        // The table moves back by its own y, to row 0. At 500 or less "RESET" is sent first and
        // 500 is used instead: y = 300 moves by -500, y = 800 by -800.
        int y = get_ypos();
        if (y <= 500) {
            Protocol.SendCommand("RESET\r");
            y = 500;
        }
        Protocol.moverelxy(0, -y);
    } else {
        file.Text("Key=0\n");
    }
    file.Text("\n");
}

int CZudiruvOperations::WriteModeAndParameters(ReportFile& file)
{
    CMeasuringProtocol& p = Protocol;
    file.Text("\n\n");
    // Stays in the report when the mode query cannot be sent or brings no data reply.
    std::string mode = "----";
    if (p.SendString("C3\r") && p.WaitFor(3, 0) == kReplyData) {
        mode.assign(linkSettings.s_RxBuffer, strnlen(linkSettings.s_RxBuffer, kModeLimit));
        // Takes off the line end, one character or two: "AB\r\n" loses "\n" and then "\r", while
        // "AB\r" loses "\r" and keeps "B" because that is no control character.
        if (!mode.empty())
            mode.pop_back();
        if (!mode.empty() && IsControl(mode.back()))
            mode.pop_back();
    }
    if (run.s_bCancel != 0)
        return 0;
    file.Text("Actual Measuring Mode: " + mode + "\n\n\n");
    file.Text("Actual Parameter Settings: \n");
    if (p.IdentifyModel() > 0) {
        p.SendString("C1\r");
        if (!CopyBlock(*this, file)) {
            p.bPortClosed = 1;
            return 0;
        }
    }
    if (run.s_bCancel != 0)
        return 0;
    if (!p.SendString("C7\r"))
        return 1;
    if (!CopyBlock(*this, file)) {
        // Models known to lack this query may leave it unanswered and the report still counts as
        // complete; for others a missing answer closes the link.
        if (p.Caps.mayLackC7)
            return 1;
        p.bPortClosed = 1;
        return 0;
    }
    return 1;
}

void CZudiruvOperations::WritePotValues(ReportFile& file, int unit)
{
    CMeasuringProtocol& p = Protocol;
    if (unit != 1 && unit != 2) {
        if (p.DebugMessageHandler)
            p.DebugMessageHandler("wrong parameter: pot. values can be requested only for spectral or transmission unit");
        return;
    }
    file.Text(unit == 1 ? "Pot. values spectral unit:\n" : "Pot. values transmission unit:\n");
    // Both units use the same pair of queries, with a leading "T" for the transmission unit.
    const char* commands[2] = {unit == 1 ? "GPVK\r" : "TGPVK\r", unit == 1 ? "GPV5\r" : "TGPV5\r"};
    const char* failures[2] = {"GPVK: command failed", "GPV5: command failed"};
    for (int i = 0; i < 2; ++i) {
        if (!p.SendString(commands[i])) {
            file.Text(failures[i]);
            p.bPortClosed = 1;
        } else if (p.WaitFor(10, 1) == kReplyOk) {
            // Only the text before the first carriage return is written, or the whole reply if it
            // has none.
            const char* end = std::strchr(linkSettings.s_RxBuffer, '\r');
            file.Text(std::string(linkSettings.s_RxBuffer, end ? static_cast<std::size_t>(end - linkSettings.s_RxBuffer) : std::strlen(linkSettings.s_RxBuffer)) +
                      "\n");
        } else {
            p.bPortClosed = 1;
        }
        // A failure in the first query skips the second.
        if (p.bPortClosed == 1)
            break;
    }
    file.Text("\n");
}

int CZudiruvOperations::WriteInstrumentServiceInfo(ReportFile& file)
{
    CMeasuringProtocol& p = Protocol;
    if (!p.SendString("CREATE_SERVICE_INFO=1\r")) {
        file.Text("Creating service info failed.\n");
        return 0;
    }
    for (;;) {
        // The wait applies to each reply, not to the whole report, so a long report is fine as
        // long as replies keep coming.
        const int code = p.WaitFor(40, 0);
        Clock::sleepMs(2);
        if (code == 0) {
            file.Text("Timeout while creating service info.\n");
            return 0;
        }
        // The reply holding the end mark finishes the loop and is not copied itself.
        if (std::strstr(linkSettings.s_RxBuffer, "END OF REPORT\r"))
            return 1;
        file.Reply(linkSettings.s_RxBuffer);
    }
}
