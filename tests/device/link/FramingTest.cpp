// CRC, escaping and the reply-frame parser, checked against python3's binascii and the
// simulator's own frame codec.
#include "BareLink.h"
#include "link/Crc16.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

using namespace kandrel;
using tessora::test::BareLink;

namespace {

// Writes two lower-case digits for each byte, the form that Python's hex() prints and
// bytes.fromhex reads, so results can be compared as text.
std::string Hex(const std::vector<std::uint8_t>& bytes)
{
    std::string s;
    char two[3];
    for (auto b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        s += two;
    }
    return s;
}

// The program is put in single quotes for the shell, so its own strings must use double quotes.
// Line ends are cut from the output to allow a direct comparison; if the command cannot be started
// the result is empty.
std::string RunPython(const std::string& program)
{
    const std::string command = "/usr/bin/python3 -c '" + program + "'";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::string out;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    ::pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// Bytes the link writes while it runs over the client's write handler.
std::vector<std::uint8_t>& Written()
{
    // The handlers are plain functions with no state of their own, so the bytes are kept here and
    // shared by all tests in the process.
    static std::vector<std::uint8_t> bytes;
    return bytes;
}

int CaptureWrite(const char* data, int length)
{
    Written().insert(Written().end(), data, data + length);
    return length;
}

// Reports success with zero bytes, so the link finds no input while a frame is being written.
int NothingToRead(char*, int, int* received)
{
    *received = 0;
    return 1;
}

std::vector<std::uint8_t> BuildFrame(BareLink& link, const std::vector<std::uint8_t>& payload)
{
    link.OverHandlers(NothingToRead, CaptureWrite);
    // Cleared after the handlers are installed and before the frame begins, so the result holds
    // this frame alone and none of an earlier one.
    Written().clear();
    link.p.BeginFrame(0);
    for (auto b : payload)
        link.p.PutFramed(b);
    link.p.EndFrame(0);
    return Written();
}

std::vector<std::uint8_t> AllByteValues()
{
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i)
        all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    return all;
}

} // namespace

TEST(Crc16, MatchesPythonCrcHqx)
{
    // The last input contains a zero byte and needs its explicit length of 4; without it the
    // string would end at once and repeat the empty case.
    const std::vector<std::string> inputs = {"123456789", "", "GV", "\x01&GV\x03", std::string(300, '\x1b'),
                                             std::string("\x00\xff\x10\x21", 4)};
    for (const auto& input : inputs) {
        const std::vector<std::uint8_t> bytes(input.begin(), input.end());
        const std::string expected =
            RunPython("import binascii; print(binascii.crc_hqx(bytes.fromhex(\"" + Hex(bytes) + "\"), 0))");
        EXPECT_EQ(std::to_string(Crc16(bytes.data(), bytes.size())), expected) << Hex(bytes);
    }
    EXPECT_EQ(Crc16(reinterpret_cast<const std::uint8_t*>("123456789"), 9), 0x31C3);
    const std::uint8_t soh = kSoh;
    // A single byte of value 1 leaves the generator polynomial itself as the CRC, which pins down
    // both the polynomial 0x1021 and the start value 0.
    EXPECT_EQ(Crc16(&soh, 1), 0x1021);
}

TEST(Escaping, ControlBytesTravelEscaped)
{
    std::uint8_t out[2];
    for (int b = 0; b < 256; ++b) {
        const std::size_t n = EscapeByte(static_cast<std::uint8_t>(b), out);
        // Bytes 0 to 4 and 27 become ESC and the value plus 27: 3 travels as 27, 30 and 27 as 27,
        // 54. Zero becomes 27, 27, so a reader must take the byte after an ESC as data even if it
        // is an ESC too.
        if (b < 5 || b == 27) {
            ASSERT_EQ(n, 2u);
            EXPECT_EQ(out[0], kEsc);
            EXPECT_EQ(out[1], b + 27);
        } else {
            ASSERT_EQ(n, 1u);
            EXPECT_EQ(out[0], b);
        }
    }
}

TEST(Framing, EveryByteValueRoundTripsThroughBothParsers)
{
    BareLink link;
    const std::vector<std::uint8_t> payload = AllByteValues();
    const std::vector<std::uint8_t> frame = BuildFrame(link, payload);

    // The simulator's independent codec reads the same payload back.
    const std::string decoded = RunPython(
        "import sys; sys.path.insert(0, \"" TESSORA_SOURCE_DIR "/simulator\"); from kandrelsim import codec; "
        "print(codec.parse_frame(bytes.fromhex(\"" + Hex(frame) + "\")).payload.hex())");
    EXPECT_EQ(decoded, Hex(payload));

    // The library's own reply parser accepts it too and hands back the payload.
    CInstrumentProtocol& p = link.p;
    // Makes the frame count as new; a repeated sequence would be acknowledged without being read.
    p.nLastRxSequence = 0;
    int result = 0;
    for (auto b : frame)
        result = p.ParseFrameByte(b);
    ASSERT_EQ(result, 1);
    // Leaves out one byte before the payload and four after it, so for 256 payload bytes
    // nFrameCount is 261.
    const std::vector<std::uint8_t> body(p.FrameBuffer.begin() + 1, p.FrameBuffer.begin() + (p.nFrameCount - 4));
    EXPECT_EQ(Hex(body), Hex(payload));
}

TEST(Framing, CrcBytesThatAreControlBytesAreEscaped)
{
    // Search a payload whose CRC has a low byte of 0x03; it must not travel as a bare ETX.
    BareLink link;
    // Tries the two-byte payloads in turn and stops at the first that fits. The CRC is taken over
    // the SOH, the payload and the ETX, so all four bytes belong in data.
    for (int v = 0; v < 65536; ++v) {
        const std::uint8_t data[] = {kSoh, static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>(v >> 8), kEtx};
        if ((Crc16(data, sizeof data) & 0xFF) != kEtx)
            continue;
        const auto frame = BuildFrame(link, {data[1], data[2]});
        const std::size_t etx = frame.size() - 1 - 3; // ETX, ESC 0x1E, high byte (1 or 2), EOT
        // The one bare ETX must be the one that closes the body; a second would mean the CRC byte
        // went out unescaped.
        EXPECT_EQ(std::count(frame.begin(), frame.end(), kEtx), 1) << Hex(frame);
        EXPECT_GE(frame.size(), etx);
        return;
    }
    FAIL() << "no payload found";
}

TEST(FrameParser, ResultsForBadFramesAndRepeats)
{
    BareLink link;
    CInstrumentProtocol& p = link.p;
    const auto frame = BuildFrame(link, {'O', 'K'});
    // Keeps the last result that is not 0, as the parser answers 0 for bytes that complete
    // nothing.
    const auto feed = [&p](const std::vector<std::uint8_t>& bytes) {
        int last = 0;
        for (auto b : bytes)
            if (const int r = p.ParseFrameByte(b); r != 0)
                last = r;
        return last;
    };

    std::vector<std::uint8_t> badCrc = frame;
    // The final byte is the EOT, so this changes one bit just before it and leaves the frame's
    // length and ending as they were.
    badCrc[badCrc.size() - 2] ^= 0x40; // high CRC byte
    EXPECT_EQ(feed(badCrc), 2);

    // EOT right after ETX.
    const auto etx = std::find(frame.begin(), frame.end(), kEtx) - frame.begin();
    // Keeps the frame up to and including its ETX, so the EOT arrives where the CRC is due and
    // gives 3 instead of the 2 for a wrong CRC.
    std::vector<std::uint8_t> early(frame.begin(), frame.begin() + etx + 1);
    early.push_back(kEot);
    p.nLastRxSequence = 0;
    EXPECT_EQ(feed(early), 3);

    // Clears what the two bad frames left in the parser. It is not reset again between the next
    // two feeds, so the second one meets the sequence just received.
    p.FrameParser = {};
    p.nLastRxSequence = 0;
    EXPECT_EQ(feed(frame), 1);
    // The same sequence again: acknowledged, not read, and none of its bytes left open.
    EXPECT_EQ(feed(frame), 0);
    EXPECT_EQ(p.FrameParser.bRepeatAck, 1);
    EXPECT_EQ(p.FrameParser.bSkipRepeat, 0);
    EXPECT_EQ(p.FrameParser.bInBody, 0);
}
