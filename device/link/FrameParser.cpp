// Byte-by-byte parser of reply frames inside the reply wait. Results: 0 nothing complete, 1 a valid
// frame (its body is in FrameBuffer from the SOH), 2 CRC mismatch, 3 EOT out of place.
#include "link/InstrumentProtocol.h"
#include "link/Crc16.h"

using namespace kandrel;

namespace {
constexpr int kParserLimit = 24998;
constexpr int kHeaderBytes = 5; // STX, version, sequence, sub-sequence, marker
} // namespace

int CInstrumentProtocol::ParseFrameByte(std::uint8_t b)
{
    FrameParserState& s = FrameParser;
    if (FrameBuffer.empty())
        return 0;
    std::uint16_t& crc = RxCrc[CrcIndex()];
    const auto store = [this](std::uint8_t v) { FrameBuffer[static_cast<std::size_t>(nFrameCount++)] = v; };
    int result = 0;

    if (s.bSkipRepeat) {
        // The rest of a frame already read once: dropped up to its end byte.
        if (b == kEot && s.PrevByte != kEsc)
            s.bSkipRepeat = 0;
        s.PrevByte = b == kEsc && s.PrevByte == kEsc ? 0 : b;
        return 0;
    }

    if (b == kSoh) {
        if (s.PrevByte != kHeaderMarker) {
            s.bInBody = 0;
        } else if (s.bHeader && nFrameCount >= kHeaderBytes && FrameBuffer[1] >= '1') {
            s.Version = static_cast<char>(FrameBuffer[1]);
            s.Sequence = static_cast<char>(FrameBuffer[2]);
            s.SubSequence = static_cast<char>(FrameBuffer[3]);
            if (static_cast<std::uint8_t>(s.Sequence) == nLastRxSequence) {
                s.bHeader = 0;
                s.bRepeatAck = 1;
                s.bInBody = 0;
                s.bSkipRepeat = 1;
            } else {
                s.bRepeatAck = 0;
            }
        } else if (!s.bHeader) {
            s.bRepeatAck = 0;
        }
        if (s.PrevByte == kHeaderMarker && !s.bSkipRepeat) {
            nFrameCount = 0;
            s.bInBody = 1;
            s.nTrailerCount = 0;
            s.bHeader = 0;
            crc = 0;
            store(b);
            crc = Crc16Update(crc, b);
        }
    } else if (b == kStx && !s.bInBody) {
        nFrameCount = 0;
        s.bHeader = 1;
        store(b);
    } else if (b == kEtx && s.bInBody) {
        store(b);
        crc = Crc16Update(crc, b);
        ++s.nTrailerCount;
    } else if (b == kEot && s.bInBody) {
        if (s.nTrailerCount == 3) {
            store(b);
            const std::uint8_t low = FrameBuffer[static_cast<std::size_t>(nFrameCount - 3)];
            const std::uint8_t high = FrameBuffer[static_cast<std::size_t>(nFrameCount - 2)];
            s.bInBody = 0;
            if (low == (crc & 0xFF) && high == (crc >> 8)) {
                nLastRxSequence = static_cast<std::uint8_t>(s.Sequence);
                result = 1;
            } else {
                result = 2;
            }
        } else {
            store(b);
            ++s.nTrailerCount;
            result = 3;
        }
    } else if ((b == kEsc || (b == kStx && s.bInBody)) && s.PrevByte != kEsc) {
        // Escape prefix of the next byte (an STX inside a body counts as one as well).
        b = kEsc;
    } else if (s.bHeader) {
        store(b);
    } else if (s.bInBody) {
        if (s.PrevByte == kEsc)
            b = static_cast<std::uint8_t>(b - 27);
        if (s.nTrailerCount > 0) {
            ++s.nTrailerCount;
            if (s.nTrailerCount > 3)
                s.bInBody = 0;
        } else {
            crc = Crc16Update(crc, b);
        }
        store(b);
        if (b == kEsc)
            b = 0; // a decoded ESC value must not escape the next byte
    }

    s.PrevByte = b;
    if (nFrameCount >= kParserLimit) {
        nFrameCount = 0;
        s.bInBody = 0;
        s.bHeader = 0;
    }
    return result;
}
