// Sending text commands and awaiting their replies: plain lines on older firmware, '&' packets on
// newer, reply codes 3 "OK", 4 "ERROR", 100 data and 0 none, per-command time-outs and the
// "STOP" of a cancelled command.
#include "link/Crc16.h"
#include "link/InstrumentProtocol.h"
#include "link/LinkDebug.h"
#include "util/Clock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace kandrel;

namespace {

constexpr int kReplyOk = 3;
constexpr int kReplyError = 4;
constexpr int kReplyData = 100;
constexpr int kErrorCommandFailed = 0x1203;
// Longer command text is cut to 1999 characters by the snprintf in SendString, which would also
// drop its closing '\r'.
constexpr std::size_t kMaxCommand = 1999;
// The highest index Append writes is 24998 and the terminating NUL then goes to 24999, so the
// reply buffers and RxText need room for 25000 bytes.
constexpr int kReplyLimit = 24999;
// One less than kReplyLimit, so that a full frame and the '\r' appended after it fit an empty
// reply without starting it over: 24998 + 1 = 24999.
constexpr int kFrameDataLimit = 24998;
constexpr int kPumpEvery = 51;

// A command that failed because the client cancelled is no error to show: the cancel ended it. A
// lost link also sets the cancel; the client hears of that.
void ReportCommandFailed(CInstrumentProtocol& p, const char* text)
{
    if (p.CancelState() != 0 && p.bPortClosed == 0) {
        LinkDebugF("Cancelled: %s\n", text);
        return;
    }
    const char* parameters[] = {text, nullptr};
    p.ReportError(kErrorCommandFailed, "Error: Command failed: %s.\n", parameters);
}

// The reply being received, kept in ReplyBuffer, its mirror and the device's reply text.
class Reply {
public:
    explicit Reply(CInstrumentProtocol& p) : p_(p) {}

    void Append(const char* bytes, int count)
    {
        for (int i = 0; i < count; ++i) {
            if (p_.nReplyLength >= kReplyLimit)
                p_.nReplyLength = 0; // an endless reply starts over instead of overflowing
            const auto at = static_cast<std::size_t>(p_.nReplyLength++);
            p_.ReplyBuffer[at] = bytes[i];
            p_.ReplyBuffer2[at] = bytes[i];
            if (p_.Shared.RxText)
                p_.Shared.RxText[at] = bytes[i];
        }
        const auto end = static_cast<std::size_t>(p_.nReplyLength);
        p_.ReplyBuffer[end] = 0;
        p_.ReplyBuffer2[end] = 0;
        if (p_.Shared.RxText)
            p_.Shared.RxText[end] = 0;
    }

    // Reply text; NUL bytes in it end the text as they end s_RxBuffer for its readers.
    const char* Text() const { return p_.ReplyBuffer.data(); }

    // s_RxBuffer becomes the reply from `from` on.
    void KeepFrom(const char* from)
    {
        // Only the device's reply text is trimmed; ReplyBuffer keeps the whole reply, so a later
        // search still sees everything received.
        if (char* rx = p_.Shared.RxText)
            std::memmove(rx, from, std::strlen(from) + 1);
    }

private:
    CInstrumentProtocol& p_;
};

// Keeps the reply from "ERROR" on, else from "OK" on; -1 when it holds neither.
int KeepErrorOrOk(Reply& reply, const char* error, const char* ok)
{
    // "ERROR" wins when the reply holds both words.
    if (error) {
        reply.KeepFrom(error);
        return kReplyError;
    }
    if (ok) {
        reply.KeepFrom(ok);
        return kReplyOk;
    }
    return -1;
}

// Classifies the whole reply at the end of a line; -1 means keep waiting.
int Classify(CInstrumentProtocol& p, Reply& reply, int keepWaiting)
{
    const char* text = reply.Text();
    const int cfOption = p.Shared.CfOption ? *p.Shared.CfOption : 0;
    const char* error = std::strstr(text, "ERROR");
    // "OK" counts only at the end of a line, while "ERROR" is accepted anywhere in the text.
    const char* ok = std::strstr(text, "OK\r");
    if (cfOption > 1) {
        if (const char* cf = std::strstr(text, "CF=")) {
            // With two "CF=" in the reply, the readers get the text from the second one on:
            // "CF=1\rCF=2\r" leaves "CF=2\r".
            const char* second = std::strstr(cf + 3, "CF=");
            reply.KeepFrom(second ? second : cf);
            return kReplyData;
        }
        if (const int code = KeepErrorOrOk(reply, error, ok); code >= 0)
            return code;
        // A line without "CF=", "ERROR" or "OK" ends the wait only for option 2 with keepWaiting
        // 0; above 2 the wait goes on regardless.
        return cfOption > 2 || keepWaiting ? -1 : kReplyData;
    }
    // While an auto-positioning reply is pending, only its own tag counts as data, for example
    // "AP5=" for index 5. Other lines keep the wait going even with keepWaiting 0.
    if (p.nPendingApIndex >= 0) {
        char tag[24];
        std::snprintf(tag, sizeof tag, "AP%i=", p.nPendingApIndex);
        if (const char* ap = std::strstr(text, tag)) {
            reply.KeepFrom(ap);
            return kReplyData;
        }
        return KeepErrorOrOk(reply, error, ok);
    }
    // Outside the CF and AP cases "OK" is tested before "ERROR", and the device's reply text stays
    // untrimmed.
    if (ok)
        return kReplyOk;
    if (error)
        return kReplyError;
    return keepWaiting ? -1 : kReplyData;
}

bool Contains(const char* text, const char* part)
{
    return std::strstr(text, part) != nullptr;
}

} // namespace

CInstrumentProtocol::CancelGrace::CancelGrace(CInstrumentProtocol& p) : p_(p)
{
    // A wait that starts without a cancel forgets the silence noted under an earlier one;
    // otherwise the next cancel would get no grace time.
    if (p_.CancelState() == 0)
        p_.bCancelUnanswered = false;
}

bool CInstrumentProtocol::CancelGrace::Over()
{
    if (p_.CancelState() == 0) {
        p_.bCancelUnanswered = false;
        return false;
    }
    // Once one wait has run out its grace time, later waits under the same cancel end at their
    // first idle pass instead of each waiting again.
    if (p_.bCancelUnanswered)
        return true;
    const std::int64_t now = Clock::nowMs();
    // The grace time runs from the first idle pass that sees the cancel, not from the moment it
    // was set.
    if (seenMs_ < 0)
        seenMs_ = now;
    if (now - seenMs_ < kCancelGraceMs)
        return false;
    LinkDebug("No answer under the cancel\n");
    p_.bCancelUnanswered = true;
    return true;
}

int CInstrumentProtocol::SendString(const char* text)
{
    char command[kMaxCommand + 1];
    std::snprintf(command, sizeof command, "%s", text ? text : "");
    WriteDebugLog(command);
    LinkDebug(command);
    nReplyLength = 0;
    const bool stop = Contains(command, "STOP");
    // "STOP" goes out as plain text even on framed firmware, and without purging the port. A
    // packet carries its length, so the closing '\r' is taken off; WaitFor adds one again to each
    // received frame.
    if (Caps.framedCommands && !stop) {
        std::size_t length = std::strlen(command);
        if (length > 0 && command[length - 1] == '\r')
            --length;
        return SendPacket('&', 0, 0, static_cast<std::uint16_t>(length), reinterpret_cast<const std::uint8_t*>(command), 1);
    }
    if (!stop)
        PurgePort();
    PutText(command);
    // On the plain path 1 means only that the port is still open after writing; whether the
    // instrument took the command shows in WaitFor.
    return bPortClosed == 0 ? 1 : 0;
}

int CInstrumentProtocol::WaitFor(int seconds, int keepWaiting)
{
    if (bPortClosed == 1 || ReplyBuffer.empty() || ReplyBuffer2.empty()) {
        LinkDebug("Serial error\n");
        return 0;
    }
    // The minimum applies first and the tripling last: a 15-second command becomes 30 over a
    // socket, and 90 there while an auto-positioning reply is pending (45 on a serial link).
    int timeout = std::max(seconds, 3);
    if (OverSocket())
        timeout = std::max(timeout, 30);
    if (nPendingApIndex >= 0)
        timeout *= 3;
    std::int64_t deadline = Clock::nowSeconds() + timeout;

    Reply reply(*this);
    ReplyBuffer[0] = ReplyBuffer[1] = 0;
    ReplyBuffer2[0] = 0;
    DoEvents();

    int passes = 0;
    // Starting as true makes the first pass read at once. WaitForInput runs only after a pass that
    // found no byte, so waiting input is drained without delay.
    bool byteRead = true;
    CancelGrace cancel(*this);
    for (;;) {
        if (!byteRead)
            WaitForInput(1);
        if (++passes % kPumpEvery == 0)
            DoEvents();
        // Moving the cancel from 1 to 2 first makes "STOP" go out once per cancel. SendString also
        // resets nReplyLength, so text received so far is dropped and the wait goes on for the
        // answer to "STOP".
        if (CancelState() == 1) {
            SetCancel(2);
            SendString("STOP\r");
        }
        if (bPortClosed == 1) {
            // The link went away under the wait.
            LinkDebug("Serial error\n");
            FrameParser.bHeader = 0;
            nReplyLength = 0;
            return 0;
        }

        std::uint8_t b = 0;
        byteRead = ReadWaitingByte(b);
        if (byteRead) {
            bool fromFrame = false;
            const bool wasSkipping = FrameParser.bSkipRepeat != 0; // its closing EOT belongs to the frame
            const int parsed = ParseFrameByte(b);
            if (parsed == 1) {
                PutChar(kAck);
                // The data starts at index 1 of the frame and is 5 bytes shorter than the frame
                // count: a count of 12 gives 7 bytes. Counts below 5 give an empty line.
                const int dataLength = std::min(std::max(nFrameCount - 5, 0), kFrameDataLimit);
                reply.Append(reinterpret_cast<const char*>(FrameBuffer.data() + 1), dataLength);
                reply.Append("\r", 1);
                b = '\r';
                fromFrame = true;
            } else if (parsed == 2 || parsed == 3) {
                PutChar(kNak);
                ++nReceiveErrorCount;
            }
            bool classify = fromFrame;
            if (parsed == 0) {
                // The requested ACK is sent once, and the byte that led to it does not enter the
                // reply.
                if (FrameParser.bRepeatAck) {
                    PutChar(kAck);
                    FrameParser.bRepeatAck = 0;
                } else if (b != 0 && !(b == '\r' && FrameParser.bInBody)) {
                    if (b != '%') {
                        const char one[2] = {static_cast<char>(b), 0};
                        WriteReceiveLog(one);
                        LinkDebug(one);
                    }
                    // Bytes the parser is using for a frame must not enter the reply as plain
                    // text; the frame's data is appended as a whole once it is complete.
                    if (!FrameParser.bInBody && !FrameParser.bHeader && !FrameParser.bSkipRepeat && !wasSkipping) {
                        const char c = static_cast<char>(b);
                        reply.Append(&c, 1);
                        classify = b == '\r';
                    }
                }
            } else if (fromFrame) {
                WriteReceiveLog("\r");
                LinkDebug("\r");
            }
            // The reply is judged only at a '\r' or after a complete frame, so a half-received
            // word is never classified.
            if (classify) {
                const int code = Classify(*this, reply, keepWaiting);
                if (code >= 0) {
                    nReplyLength = 0;
                    return code;
                }
            }
            // Each byte read guarantees at least 2 more seconds but never shortens the deadline,
            // so a long reply may run past the time-out as long as it keeps coming.
            deadline = std::max(deadline, Clock::nowSeconds() + 2);
        }
        // Only a pass without input may end the wait, so bytes already waiting are still read
        // after the deadline.
        if (!byteRead && (Clock::nowSeconds() >= deadline || cancel.Over()))
            break;
    }
    LinkDebug("x\n");
    FrameParser.bHeader = 0;
    nReplyLength = 0;
    return 0;
}

// Sends the text up to twice with a full wait each time, so silence can take double the time-out.
// `report` governs only the error after the second silence; a failed first send is reported
// regardless.
int CInstrumentProtocol::SendAndWait(const char* text, int report, int seconds, int keepWaiting)
{
    if (bPortClosed == 1) {
        LinkDebugF("Serial error: %s\n", text);
        return 0;
    }
    if (!SendString(text)) {
        ReportCommandFailed(*this, text);
        return 0;
    }
    int code = WaitFor(seconds, keepWaiting);
    if (code != 0) {
        nReplyLength = 0;
        return code;
    }
    // A cancelled command must not be sent a second time.
    if (CancelState() != 0) {
        nReplyLength = 0;
        return 0;
    }
    SendString(text);
    code = WaitFor(seconds, keepWaiting);
    if (code != 0)
        return code;
    if (report == 1)
        ReportCommandFailed(*this, text);
    return 0;
}

int CInstrumentProtocol::CommandTimeout(const char* text) const
{
    // Allows a second per 50 units of the longer axis plus 6, at most 30: a move by (1000, -400)
    // gets 1000 / 50 + 6 = 26 seconds.
    const auto tableMove = [](int dx, int dy) { return std::min(std::max(std::abs(dx), std::abs(dy)) / 50 + 6, 30); };
    // Must be tested before "GL=P", which also matches relative moves and would take their offsets
    // for absolute positions.
    if (const char* move = std::strstr(text, "GL=PR")) {
        const char* comma = std::strchr(move, ',');
        return tableMove(std::atoi(move + 5), comma ? std::atoi(comma + 1) : 0);
    }
    if (const char* move = std::strstr(text, "GL=P")) {
        const char* comma = std::strchr(move, ',');
        const int x = std::atoi(move + 5);
        const int y = comma ? std::atoi(comma + 1) : 0;
        // The distance is taken from the last known table position, so a stale nTablePosX or
        // nTablePosY gives a wrong time-out.
        return tableMove(x - nTablePosX, y - nTablePosY);
    }
    if (Contains(text, "D\r") || Contains(text, "U\r"))
        return 10;
    // Grows in steps of 10 seconds with the integration time: 2500 gives 10 * (2500 / 1000 + 1) =
    // 30.
    if (Contains(text, "S1\r"))
        return 10 * ((Shared.IntegrationTime ? *Shared.IntegrationTime : 0) / 1000 + 1);
    if (Contains(text, "F3\r") || Contains(text, "F1\r"))
        return 20;
    if (Contains(text, "zudiruv_format"))
        return 600;
    if (Contains(text, "SMC"))
        return 30;
    if (Contains(text, "V154"))
        return 20;
    return 15;
}

void CInstrumentProtocol::SetReturnCode(int code)
{
    if (Shared.ReturnCode)
        *Shared.ReturnCode = code;
}

// Returns 1 for any reply, "ERROR" included. Only firmware that answers every command gets the
// real reply code stored; on the other paths the preset 1 stays.
int CInstrumentProtocol::SendCommand(const char* text)
{
    SetReturnCode(1);
    if (bPortClosed == 1) {
        LinkDebugF("Serial error: %s\n", text);
        return 0;
    }
    // Commands the identified instrument cannot execute count as done.
    if (bTableCommands == 0
        && (Contains(text, "GL=P") || (Contains(text, "GC") && !Caps.vqLine)))
        return 1;
    if (Caps.skipsHeadPositions && (Contains(text, "P2\r") || Contains(text, "P3\r")))
        return 1;

    const int timeout = CommandTimeout(text);
    if (Caps.answersEveryCommand) {
        const int code = SendAndWait(text, 1, timeout, 1);
        SetReturnCode(code);
        if (code == 0)
            return 0;
        // Reached only after a reply, so an unanswered "SMC=" leaves the remembered condition as
        // it was.
        if (const char* smc = std::strstr(text, "SMC="))
            nAppliedCondition = std::atoi(smc + 4);
        return 1;
    }
    if (!SendString(text)) {
        if (CancelState() == 0) {
            SendString(text);
            SendString(text);
            SendString("GV\r");
        }
        ReportCommandFailed(*this, text);
        return 0;
    }
    if (WaitFor(timeout, 1) != 0) {
        Clock::sleepMs(50);
        nReplyLength = 0;
        return 1;
    }
    // Only table moves and "D0" get a second try on this older firmware; any other command fails
    // after one silent wait.
    if ((Contains(text, "GL=P") || Contains(text, "D0")) && CancelState() == 0) {
        SendString(text);
        if (WaitFor(timeout, 1) != 0) {
            Clock::sleepMs(50);
            return 1;
        }
    }
    ReportCommandFailed(*this, text);
    nReplyLength = 0;
    return 0;
}
