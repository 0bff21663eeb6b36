// Reception of measurement data: header lines that announce a block, text blocks ("SD" .. "E")
// and binary blocks ("SB", "TB", "SEA", "UB") with their CRC and byte-count checks. One received
// byte is handled per call; QueryMeasure acts on the line codes and hands complete blocks to the
// decoders.
#include "object/ZudiruvOperations.h"
#include "util/Clock.h"
#include "link/Crc16.h"
#include "kandrel/errors.h"
#include "util/CLocaleScope.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// The terminating zero can land at index 24999, so ReplyBuffer needs at least 25000 bytes.
constexpr int kWrapLength = 24999;        // the receive buffer starts over here
constexpr std::size_t kLogLimit = 24000;  // characters of hexadecimal receive log
constexpr int kBlockTrailer = 5;          // two CRC bytes and "OK" CR

// AcceptReceivedByte returns these codes and ActOnLineCode acts on them. kNone also stands for "no
// byte was waiting".
enum LineCode { kNone = 0, kTextStart = 1, kTextEnd = 2, kOk = 3, kSb = 4, kTb = 5, kSea = 6, kUb = 7, kCrcFail = 99 };

// The view points into ReplyBuffer and keeps the length of this moment, so it is out of date once
// the buffer is cleared or moved.
std::string_view Received(const CMeasuringProtocol& p)
{
    return {p.ReplyBuffer.data(), static_cast<std::size_t>(p.nReplyLength)};
}

void ClearReceived(CMeasuringProtocol& p)
{
    std::memset(p.ReplyBuffer.data(), 0, p.ReplyBuffer.size());
    p.nReplyLength = 0;
}

void Debug(const char* text) { DebugMessage(text); }

void LogReceived(CMeasuringProtocol& p, const char* text) { p.WriteReceiveLog(text); }

// Hexadecimal digits from `s` up to a blank; `pos` moves past the blank.
std::uint16_t ReadHexField(std::string_view s, std::size_t& pos)
{
    // Takes capital digits only and keeps the low 16 bits: "1A2F " gives 0x1A2F with `pos` after
    // the blank. A carriage return stays unread, while another character that is no digit is
    // consumed and ends the field.
    unsigned value = 0;
    while (pos < s.size() && s[pos] != ' ' && s[pos] != '\r') {
        const char c = s[pos++];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0)
            break;
        value = (value << 4) | static_cast<unsigned>(digit);
    }
    if (pos < s.size() && s[pos] == ' ')
        ++pos;
    return static_cast<std::uint16_t>(value);
}

// Without digits the value is 0. The bound ends the number once it has reached 1000000000, and
// further digits stay unread at `pos`.
long ReadDecimalField(std::string_view s, std::size_t& pos)
{
    long value = 0;
    bool negative = false;
    if (pos < s.size() && s[pos] == '-') {
        negative = true;
        ++pos;
    }
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && value < 1000000000L)
        value = value * 10 + (s[pos++] - '0');
    return negative ? -value : value;
}

// The line holds a slot character and a hexadecimal key, the same again, then two decimal numbers.
// "SEAx10 y20 5 256" gives Slot1 'x', Key1 0x10 ^ Word1, Slot2 'y', Key2 0x20 ^ Word2, HeaderValue
// 5 and WordCount 256.
void ParseSeaLine(CMeasuringProtocol& p, std::string_view s, std::size_t at, bool late)
{
    std::size_t pos = at + 3;
    auto& d = p.RawDecoding;
    d.Slot1 = pos < s.size() ? static_cast<std::uint8_t>(s[pos++]) : 0;
    d.Key1 = static_cast<std::uint16_t>(ReadHexField(s, pos) ^ d.Word1);
    d.Slot2 = pos < s.size() ? static_cast<std::uint8_t>(s[pos++]) : 0;
    d.Key2 = static_cast<std::uint16_t>(ReadHexField(s, pos) ^ d.Word2);
    p.HeaderValue = static_cast<std::int32_t>(ReadDecimalField(s, pos));
    if (pos < s.size() && s[pos] == ' ')
        ++pos;
    p.WordCount = static_cast<std::uint16_t>(ReadDecimalField(s, pos));
    // When the line is noticed late, the newest byte already belongs to the data, so the block
    // starts one position earlier.
    p.DataStart = late ? p.nReplyLength - 1 : p.nReplyLength;
    p.bCrcPending = 0;
}

// The fields are separated by commas, and the one right after "UB" is skipped by the + 3.
// "UB,10,137,2.5,20" gives pixels 10 and 137, factor 2.5, HeaderValue 20 and WordCount 137 - 10 +
// 256 = 383. The factor must be followed by a comma, otherwise its text is empty and it becomes 0.
void ParseUbLine(CMeasuringProtocol& p, std::string_view s, std::size_t at)
{
    std::size_t pos = at + 3;
    const long a = ReadDecimalField(s, pos);
    pos = s.find(',', pos);
    pos = pos == std::string_view::npos ? s.size() : pos + 1;
    const long b = ReadDecimalField(s, pos);
    pos = s.find(',', pos);
    pos = pos == std::string_view::npos ? s.size() : pos + 1;
    const std::size_t factorAt = pos;
    pos = s.find(',', pos);
    const std::string factorText(s.substr(factorAt, pos == std::string_view::npos ? 0 : pos - factorAt));
    pos = pos == std::string_view::npos ? s.size() : pos + 1;
    const long n = ReadDecimalField(s, pos);
    p.UbFirstPixel = static_cast<std::uint16_t>(a);
    p.UbEndPixel = static_cast<std::uint16_t>(b);
    {
        // strtod follows the locale's decimal separator; with a decimal comma "2.5" would be read
        // as 2.
        const kandrel::CLocaleScope cLocale;
        p.UbFactor = static_cast<float>(std::strtod(factorText.c_str(), nullptr));
    }
    p.HeaderValue = static_cast<std::int32_t>(n);
    p.WordCount = static_cast<std::uint16_t>(p.UbEndPixel - p.UbFirstPixel + 256);
    // Looking for the carriage return itself makes DataStart right whether or not a data byte has
    // already followed it.
    const std::size_t cr = s.find('\r', at);
    p.DataStart = cr == std::string_view::npos ? p.nReplyLength : static_cast<std::int32_t>(cr + 1);
    p.bCrcPending = 0;
}

// The buffer can hold several lines, so the searches run from the end to find the latest marker.
// The order of the tests decides when more than one marker is present. "SD" is ignored while text
// is being collected, so that it cannot restart the block.
int TextLineEnd(CMeasuringProtocol& p, bool late)
{
    const std::string_view s = Received(p);
    const std::size_t n = s.size();
    p.HeaderValue = 0;
    if (p.bTextCollect == 0 && n > 2 && s.rfind("SD\r") != std::string_view::npos) {
        p.HeaderValue = 1;
        return kTextStart;
    }
    if (n > 2) {
        if (const std::size_t at = s.rfind("SEA"); at != std::string_view::npos) {
            ParseSeaLine(p, s, at, late);
            return kSea;
        }
    }
    if (const std::size_t at = s.rfind("E\r"); at != std::string_view::npos) {
        // Cutting the text at the "E" keeps the end mark out of the block, because ActOnLineCode
        // appends the buffer up to its terminating zero.
        p.ReplyBuffer[at] = 0;
        p.nReplyLength = static_cast<std::int32_t>(at);
        p.HeaderValue = 1;
        return kTextEnd;
    }
    if (n > 2 && s.rfind("OK\r") != std::string_view::npos) {
        p.HeaderValue = 1;
        return kOk;
    }
    if (n > 2 && s.rfind("SB\r") != std::string_view::npos) {
        p.HeaderValue = 1;
        p.DataStart = p.nReplyLength;
        return kSb;
    }
    if (n > 1) {
        if (const std::size_t at = s.rfind("TB"); at != std::string_view::npos) {
            std::size_t pos = at + 2;
            p.HeaderValue = static_cast<std::int32_t>(ReadDecimalField(s, pos));
            p.DataStart = p.nReplyLength;
            return kTb;
        }
        if (const std::size_t at = s.rfind("UB"); at != std::string_view::npos) {
            ParseUbLine(p, s, at);
            return kUb;
        }
    }
    return kNone;
}

// Completeness is judged by length, since data bytes may look like any text. With DataStart 3 and
// 512 expected bytes, nothing is checked before 3 + 512 + 5 = 520 bytes are there.
int BinaryBlockEnd(CMeasuringProtocol& p)
{
    const std::string_view s = Received(p);
    if (static_cast<long>(s.size()) < static_cast<long>(p.DataStart) + p.ExpectedBytes + kBlockTrailer)
        return kNone;
    Debug("Buff_count: ");
    const std::size_t ok = s.rfind("OK\r");
    if (ok == std::string_view::npos) {
        Debug("Count Error\n");
        LogReceived(p, "\rCount Error\r");
        ClearReceived(p);
        return kNone;
    }
    Debug("OK\n");
    if (p.Caps.blockCrc) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(p.ReplyBuffer.data()) + p.DataStart;
        const std::uint16_t crc = kandrel::Crc16(data, static_cast<std::size_t>(p.ExpectedBytes));
        // The CRC follows the data with its low byte first: 0x34 0x12 means 0x1234. The length
        // check above makes sure that both bytes have arrived.
        const std::uint16_t sent = static_cast<std::uint16_t>(data[p.ExpectedBytes] | (data[p.ExpectedBytes + 1] << 8));
        if (crc != sent) {
            ++p.nReceiveErrorCount;
            Debug("Crc Error\n");
            // Bytes after the failed block's "OK" may already belong to the next header, so they
            // move to the front instead of being dropped. bCrcPending then lets AcceptReceivedByte
            // notice a header whose carriage return is among them.
            const std::size_t rest = s.size() - (ok + 3);
            std::memmove(p.ReplyBuffer.data(), p.ReplyBuffer.data() + ok + 3, rest);
            std::memset(p.ReplyBuffer.data() + rest, 0, s.size() - rest);
            p.nReplyLength = static_cast<std::int32_t>(rest);
            p.bCrcPending = 1;
            return kCrcFail;
        }
    }
    return kOk;
}

} // namespace

// Stores one byte and returns the line code it completes, or kNone. The buffer is kept
// zero-terminated because other steps measure it with strlen.
int CMeasuringProtocol::AcceptReceivedByte(std::uint8_t byte, int binary)
{
    if (ReplyBuffer.empty())
        return kNone;
    if (!binary) {
        const char text[2] = {static_cast<char>(byte), 0};
        LogReceived(*this, text);
    } else if (Owner && Owner->linkSettings.s_bLogCommands != 0 && !ReceiveLogBuffer.empty()) {
        // Each byte takes three characters of the log, and logging stops at the limit while
        // reception goes on.
        const std::size_t used = std::strlen(ReceiveLogBuffer.data());
        if (used < kLogLimit)
            std::snprintf(ReceiveLogBuffer.data() + used, ReceiveLogBuffer.size() - used, "%02X ", byte);
    }
    // A full buffer is emptied as a whole, including any unfinished line in it.
    if (nReplyLength >= kWrapLength)
        ClearReceived(*this);
    ReplyBuffer[static_cast<std::size_t>(nReplyLength++)] = static_cast<char>(byte);
    ReplyBuffer[static_cast<std::size_t>(nReplyLength)] = 0;

    if (binary)
        return BinaryBlockEnd(*this);
    // Normally the carriage return itself triggers the line check. Bytes moved to the front after
    // a CRC failure were never checked as lines, so if they end in a carriage return, the next
    // byte triggers the check instead.
    const bool late = byte != '\r' && bCrcPending == 1 && nReplyLength >= 2 &&
                      ReplyBuffer[static_cast<std::size_t>(nReplyLength - 2)] == '\r';
    if (byte != '\r' && !late)
        return kNone;
    return TextLineEnd(*this, late);
}

namespace {

// Starts a binary block at `start` with the bytes already received from there.
void BeginBinaryBlock(CMeasuringProtocol& p, int start, int expected, int decodeType)
{
    // `expected` counts data bytes without the five trailer bytes. `start` is an index into
    // ReplyBuffer, so that buffer must stay in place until the block ends; ActOnLineCode then
    // copies the whole block again from there.
    p.bBinaryMode = 1;
    p.bBlockComplete = 0;
    p.ExpectedBytes = expected;
    p.DecodeType = decodeType;
    p.DataStart = start;
    const int count = p.nReplyLength > start ? p.nReplyLength - start : 0;
    std::memcpy(p.DataBlock.data(), p.ReplyBuffer.data() + start, static_cast<std::size_t>(count));
    p.nDataBlockCount = count;
}

} // namespace

// Works in two stages: the code first updates the block state, then a block that has become
// complete is decoded in the same call. Returns the decoder's result, or 0 while nothing is
// complete, which keeps WaitMeasurement waiting.
int CMeasuringProtocol::ActOnLineCode(int code)
{
    char line[160];
    switch (code) {
    case kTextStart: {
        bTextCollect = 1;
        bTextComplete = 0;
        ExpectedBytes = 512;
        const std::string_view s = Received(*this);
        // The + 3 steps over "SD" and its carriage return, so the text block starts with whatever
        // was received behind them.
        const std::size_t first = s.find('S');
        const std::string_view rest = first == std::string_view::npos || first + 3 > s.size() ? std::string_view()
                                                                                                : s.substr(first + 3);
        std::memset(TextBlock.data(), 0, TextBlock.size());
        std::memcpy(TextBlock.data(), rest.data(), std::min(rest.size(), TextBlock.size() - 1));
        Debug("SD\n");
        break;
    }
    case kTextEnd: {
        bTextCollect = 0;
        bTextComplete = 1;
        ExpectedBytes = 512;
        const std::size_t used = std::strlen(TextBlock.data());
        // Text that does not fit is cut off, leaving room for the terminating zero.
        const std::size_t add = std::min(std::strlen(ReplyBuffer.data()), TextBlock.size() - 1 - used);
        std::memcpy(TextBlock.data() + used, ReplyBuffer.data(), add);
        TextBlock[used + add] = 0;
        Debug("E\n");
        break;
    }
    case kOk:
        // Outside a binary block "OK" completes no data, so the reply is dropped and the next one
        // starts in an empty buffer.
        if (!bBinaryMode) {
            ClearReceived(*this);
            Debug("Clear OK\n");
        } else {
            // The count includes the trailer, so a block of 512 data bytes is complete at 517.
            const int count = nReplyLength > DataStart ? nReplyLength - DataStart : 0;
            std::memcpy(DataBlock.data(), ReplyBuffer.data() + DataStart, static_cast<std::size_t>(count));
            nDataBlockCount = count;
            if (count >= ExpectedBytes + kBlockTrailer) {
                bBinaryMode = 0;
                bBlockComplete = 1;
                Debug("OK\n");
            }
        }
        break;
    case kSb:
        BeginBinaryBlock(*this, DataStart, 512, 1);
        Debug("SB\n");
        break;
    case kTb:
        BeginBinaryBlock(*this, DataStart, 512, 1);
        std::snprintf(line, sizeof line, "TB%i,%i,%i\n", HeaderValue, nReplyLength, nDataBlockCount);
        Debug(line);
        break;
    case kSea:
        // WordCount counts 16-bit words, so 256 words make 512 bytes. The last argument is handed
        // to the decoder as its type: 2 here, 1 for the other binary headers.
        BeginBinaryBlock(*this, DataStart, 2 * WordCount, 2);
        std::snprintf(line, sizeof line, "SEA%i,%i,%i\n", HeaderValue, nReplyLength, nDataBlockCount);
        Debug(line);
        break;
    case kUb:
        BeginBinaryBlock(*this, DataStart, 2 * WordCount, 1);
        // Selects the dual-exposure decoder when the block is complete, and is cleared after
        // decoding so that the next block starts without it.
        bDualExposure = 1;
        {
            const kandrel::CLocaleScope cLocale;
            std::snprintf(line, sizeof line, "UB,%i,%i,%i,%.4f,%i\n", WordCount, UbFirstPixel, UbEndPixel,
                          static_cast<double>(UbFactor), HeaderValue);
        }
        Debug(line);
        break;
    case kCrcFail:
        // Leaving binary mode makes the following bytes count as header lines again.
        bBinaryMode = 0;
        bBlockComplete = 0;
        break;
    default:
        break;
    }

    if (bTextComplete == 1) {
        const int result = bDualExposure == 1 ? DecodeDualExposureBlock(0) : DecodeRawBlock(0);
        bTextComplete = 0;
        bDualExposure = 0;
        // Setting the length to 0 is enough without wiping the buffer: the next byte overwrites
        // the front and puts a new terminating zero behind it.
        nReplyLength = 0;
        return result;
    }
    if (bBlockComplete == 1) {
        const int result = bDualExposure == 1 ? DecodeDualExposureBlock(DecodeType) : DecodeRawBlock(DecodeType);
        bBlockComplete = 0;
        bDualExposure = 0;
        nDataBlockCount = 0;
        nReplyLength = 0;
        return result;
    }
    return 0;
}

int CMeasuringProtocol::ReceiveDataBlock(int binary)
{
    std::uint8_t byte = 0;
    if (!ReadWaitingByte(byte))
        return kNone;
    return AcceptReceivedByte(byte, binary);
}

int CMeasuringProtocol::QueryMeasure()
{
    // The mode is read anew for every byte, because a header handled by the previous call may have
    // switched to binary and its first data byte comes next.
    return ActOnLineCode(ReceiveDataBlock(bBinaryMode));
}

// Returns 0 when the port is closed, the time is up or a cancel ended the wait, otherwise the
// decoder's non-zero result. That need not be 1, so callers compare with 1 for success.
int CMeasuringProtocol::WaitMeasurement()
{
    if (bPortClosed == 1)
        return 0;
    // Three whole seconds from now, not until the third second boundary (which may be 2 s away).
    const std::int64_t limit = kandrel::Clock::nowMs() + 3000;
    // The limit covers the whole measurement; arriving bytes do not extend it. QueryMeasure comes
    // first in the condition, so a block completed by the last byte still counts when the time has
    // just run out.
    int result = 0;
    CancelGrace cancel(*this);
    // A lost link ends the wait at once instead of polling a closed port.
    while ((result = QueryMeasure()) == 0 && bPortClosed == 0 && kandrel::Clock::nowMs() < limit && !cancel.Over())
        WaitForInput(1);
    Debug(" End WaitMeasurement\n");
    return result;
}
