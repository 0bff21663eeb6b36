// Sending one framed packet with its retries, and collecting and checking the reply frame.
#include "link/InstrumentProtocol.h"
#include "link/LinkDebug.h"
#include "util/Clock.h"
#include "link/Crc16.h"
#include "link/FrameFields.h"
#include "link/LinkDebug.h"

#include <cstring>

using namespace kandrel;

namespace {

constexpr int kErrorCrc = 0x1104;
constexpr int kRawFrameLimit = 24999;
constexpr int kReopenPauseMs = 200;

// Writes the command byte and the fields its command needs. '!', '$' and '"' carry a 16-bit
// address, so 0x12345 goes out as 0x2345, while the second group carries all 32 bits. Commands not
// listed consist of the command byte alone.
void PutPayload(CInstrumentProtocol& p, std::uint8_t c, std::uint8_t a, std::uint32_t address, std::uint16_t length,
                const std::uint8_t* data)
{
    const auto putData = [&] {
        for (std::uint16_t i = 0; data && i < length; ++i)
            p.PutFramed(data[i]);
    };
    p.PutFramed(c);
    switch (c) {
    case '&':
        putData();
        return;
    case ' ':
    case '%':
        p.PutFramed(a);
        p.PutFramed(0);
        return;
    case '!':
    case '$':
    case '"':
        p.PutFramed(a);
        p.PutFramed(0);
        PutFramed16(p, static_cast<std::uint16_t>(address & 0xFFFF));
        PutFramed16(p, length);
        if (c == '"')
            putData();
        return;
    case '\'':
    case ')':
    case '(':
    case '*':
        p.PutFramed(a);
        p.PutFramed(0);
        PutFramed32(p, address);
        if (c == '*')
            return;
        PutFramed16(p, length);
        if (c == '(')
            putData();
        return;
    default:
        return;
    }
}

} // namespace

// Returns 1 once a reply is accepted and 0 when the attempts, the time or the cancel grace run
// out. The frame is built anew for each attempt, so `data` must stay valid until the call returns.
int CInstrumentProtocol::SendPacket(std::uint8_t command, std::uint8_t argument, std::uint32_t address,
                                    std::uint16_t length, const std::uint8_t* data, int timeout)
{
    // The time-out is in seconds, and values from 1000 up are taken as milliseconds: 5000 becomes
    // 5, while 999 stays 999 seconds. The deadline below allows at least 2 seconds.
    if (timeout >= 1000)
        timeout /= 1000;
    int attempts = command == ' ' ? 3 : 5;
    if (IsOldNetworkLink(*this)) {
        timeout = std::max(timeout, 30);
        attempts = 1;
    }
    StartPacketSequence(*this);

    bool reopened = false;
    int made = 0;
    bool success = false;
    CancelGrace cancel(*this);
    for (int attempt = 0; attempt < attempts && !success; ++attempt) {
        // Checked only before a repeat; the first frame is sent in any case, and the wait loop
        // then notices the cancel.
        if (attempt > 0 && cancel.Over())
            break;
        if (attempt > 0)
            ++nResendCount;
        ++made;
        BeginFrame(nPortNumber);
        PutPayload(*this, command, argument, address, length, data);
        EndFrame(nPortNumber);
        ++nTxSubSequence;
        const std::int64_t deadline = Clock::nowMs() + 1000LL * std::max(timeout, 2);
        // Drops a half-received frame of the previous attempt, so that its bytes are not joined to
        // the new reply.
        bInFrame = 0;
        int bytesRead = 0;
        while (!success && Clock::nowMs() < deadline && bPortClosed == 0 && !cancel.Over()) {
            const int reply = ReceivePacketReply(command);
            // The answer to '&' is a bare byte, not a frame. ACK ends the call, NAK ends the wait
            // so that the frame is sent again, and other bytes are counted and skipped without
            // waiting.
            if (command == '&') {
                if (reply != 0)
                    ++bytesRead;
                if (reply == kAck) {
                    LinkDebugF("ACK, %i\r", bytesRead);
                    success = true;
                    break;
                }
                if (reply == kNak) {
                    kandrel::LinkDebug("NAK\r");
                    break;
                }
                if (reply != 0)
                    continue;
            } else if (reply != 0) {
                success = true;
                break;
            }
            WaitForInput(1);
        }
        // A COM port gets one more chance after a reopen when the last attempt failed.
        if (!success && attempt == attempts - 1 && attempts == 5 && nPortNumber != 0 && !reopened && CancelState() == 0) {
            reopened = true;
            // OpenPort clears bPortClosed, without which the extra attempt would neither send nor
            // wait. Raising `attempts` from 5 to 6 allows exactly one more pass, and this branch
            // then no longer applies.
            ClosePort();
            Clock::sleepMs(kReopenPauseMs);
            OpenPort(nPortNumber, nActualBaudRate);
            ++attempts;
        }
    }
    LinkDebugF("Send: %i,%i\n", made, success ? 1 : 0);
    return success ? 1 : 0;
}

// Collects raw bytes from SOH to EOT and returns 1 when a frame is complete. With no byte waiting
// it returns 0 but keeps bInFrame and nFrameCount, so the next call continues the same frame.
// Bytes before SOH are dropped.
int CInstrumentProtocol::ReceiveFrame()
{
    if (FrameBuffer.empty())
        return 0;
    std::uint8_t b = 0;
    while (ReadWaitingByte(b)) {
        if (!bInFrame) {
            if (b == kSoh) {
                nFrameCount = 0;
                bInFrame = 1;
                FrameBuffer[static_cast<std::size_t>(nFrameCount++)] = b;
            }
        } else {
            FrameBuffer[static_cast<std::size_t>(nFrameCount++)] = b;
            if (b == kEot) {
                bInFrame = 0;
                return 1;
            }
            // A frame that reaches this length without an EOT is discarded, and the search for the
            // next SOH begins.
            if (nFrameCount >= kRawFrameLimit) {
                nFrameCount = 0;
                bInFrame = 0;
            }
        }
    }
    return 0;
}

// Unescapes the frame into `payload` and checks its CRC, which covers the unescaped bytes from SOH
// through ETX. SOH is copied too, so the command stands at payload[1] and its status at
// payload[2]. A mismatch is counted and reported, and gives 0.
int CInstrumentProtocol::CheckFrameCrc(const std::uint8_t* raw, std::uint8_t* payload, int rawLength, int link)
{
    const std::size_t index = link >= 0 && static_cast<std::size_t>(link) < kCrcRegisters ? static_cast<std::size_t>(link) : 0;
    std::uint16_t& crc = RxCrc[index];
    int i = 0;
    while (i < rawLength && raw[i] != kSoh)
        ++i;
    crc = 0;
    int out = 0;
    bool etx = false;
    // The payload buffer keeps one byte for the terminating NUL.
    const int limit = static_cast<int>(kandrel::kReplyBufferSize) - 1;
    const auto unescapeAt = [&](int& pos, std::uint8_t& value) {
        if (pos >= rawLength)
            return false;
        if (raw[pos] == kEsc) {
            if (pos + 1 >= rawLength)
                return false;
            // An escaped byte travels as ESC and its value plus 27: 0x03 arrives as ESC 0x1E, and
            // 0x1E - 27 gives 3 again.
            value = static_cast<std::uint8_t>(raw[pos + 1] - 27);
            pos += 2;
        } else {
            value = raw[pos++];
        }
        return true;
    };
    std::uint8_t value = 0;
    while (!etx && out < limit && unescapeAt(i, value)) {
        crc = Crc16Update(crc, value);
        payload[out++] = value;
        // The test of the raw byte tells the two apart: after ESC 0x1E the value is 3 but raw[i -
        // 1] is 0x1E, so the loop goes on.
        etx = value == kEtx && raw[i - 1] == kEtx; // an escaped 0x03 is data, not the end
    }
    payload[out] = 0;
    nPayloadLength = out;
    std::uint8_t low = 0;
    std::uint8_t high = 0;
    // The CRC follows ETX with its low byte first. Either byte may be escaped, so the position of
    // EOT is known only after both are read; the order of these conditions matters.
    const bool ok = etx && unescapeAt(i, low) && unescapeAt(i, high) && i < rawLength && raw[i] == kEot
        && low == (crc & 0xFF) && high == (crc >> 8);
    if (!ok) {
        ++nReceiveErrorCount;
        ReportError(kErrorCrc, "Error: CRC check.\n", nullptr);
        return 0;
    }
    return 1;
}

// Returns 0 while no acceptable reply is there, which SendPacket takes as a reason to keep
// waiting. A frame that answers another command is consumed and ignored.
int CInstrumentProtocol::ReceivePacketReply(std::uint8_t command)
{
    if (command == '&') {
        std::uint8_t b = 0;
        return ReadWaitingByte(b) ? b : 0;
    }
    if (!ReceiveFrame())
        return 0;
    if (PayloadBuffer.empty() || !CheckFrameCrc(FrameBuffer.data(), PayloadBuffer.data(), nFrameCount, nPortNumber))
        return 0;
    const std::uint8_t* reply = PayloadBuffer.data();
    if (reply[1] != command)
        return 0;
    switch (command) {
    case ' ':
        std::memcpy(BootInfoBlock.data(), reply + 2, BootInfoBlock.size());
        return 1;
    case '!':
    case '"':
    case '#':
    case '%':
    case '\'':
    case '(':
    case '*':
        return reply[2] == kAck ? 1 : 0;
    case '-': {
        if (reply[2] != kAck)
            return 0;
        // The result is a signed 16-bit number, low byte first: 0xFE 0xFF is -2 and is returned as
        // such. Zero and positive codes become 1, because 0 already means no reply.
        const auto code = static_cast<std::int16_t>(reply[3] | (reply[4] << 8));
        return code < 0 ? code : 1;
    }
    default:
        return 1;
    }
}
