// File transfer in blocks of at most 5,000 bytes: request a block, store it, send a block.
#include "link/InstrumentProtocol.h"
#include "util/Clock.h"
#include "link/Crc16.h"
#include "link/FrameFields.h"
#include "link/LinkDebug.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

using namespace kandrel;

namespace {

struct Attempts {
    int count;
    int seconds;
};

Attempts BlockAttempts(const CInstrumentProtocol& p, int seconds)
{
    if (IsOldNetworkLink(p))
        return {1, 30};
    return {3, seconds};
}

void PutName(CInstrumentProtocol& p, const char* name)
{
    for (; name && *name; ++name)
        p.PutFramed(static_cast<std::uint8_t>(*name));
    p.PutFramed(0);
}

std::uint32_t Read32(const std::uint8_t* at)
{
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8
        | static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

std::uint16_t Read16(const std::uint8_t* at)
{
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

// Polls for the reply of `command` until it is non-zero, `seconds` have passed or a cancel has
// waited its grace.
int AwaitReply(CInstrumentProtocol& p, std::uint8_t command, int seconds)
{
    p.bInFrame = 0;
    const std::int64_t deadline = Clock::nowMs() + 1000LL * seconds;
    CInstrumentProtocol::CancelGrace cancel(p);
    while (Clock::nowMs() < deadline && p.bPortClosed == 0 && !cancel.Over()) {
        if (const int r = p.ReceivePacketReply(command); r != 0)
            return r;
        p.WaitForInput(1);
    }
    return 0;
}

// Starts a block frame: command word, sub-command '0', a NUL and the block number.
void BeginBlockFrame(CInstrumentProtocol& p, std::uint8_t command, int block)
{
    p.BeginFrame(p.nPortNumber);
    p.PutFramed(command);
    p.PutFramed('0');
    p.PutFramed(0);
    PutFramed16(p, static_cast<std::uint16_t>(block));
}

// Runs one block exchange under a fresh sequence number: `attempt(seconds)` sends the frame and
// reads the reply, returning non-zero when done; it is repeated up to the plan's count.
template <class Attempt>
int RepeatBlockExchange(CInstrumentProtocol& p, int seconds, Attempt attempt)
{
    StartPacketSequence(p);
    const Attempts plan = BlockAttempts(p, seconds);
    int result = 0;
    int made = 0;
    // A cancelled transfer sends no block again.
    for (; made < plan.count && result == 0 && (made == 0 || p.CancelState() == 0);) {
        if (made++ > 0)
            ++p.nResendCount;
        result = attempt(plan.seconds);
    }
    LinkDebugF("Send: %i,%i\n", made, result);
    return result;
}

} // namespace

int CInstrumentProtocol::RequestFileBlock(int block, int* blockCount, int* position, int* blockLength,
                                          std::uint8_t* data, const char* deviceFile)
{
    return RepeatBlockExchange(*this, 10, [&](int seconds) {
        BeginBlockFrame(*this, ',', block);
        PutFramed16(*this, static_cast<std::uint16_t>(kFileBlockSize));
        PutName(*this, deviceFile);
        EndFrame(nPortNumber);
        ++nTxSubSequence;
        if (AwaitReply(*this, ',', seconds) == 0)
            return 0;
        const std::uint8_t* reply = PayloadBuffer.data();
        if (reply[2] == kNak)
            return -1;
        // SOH ',' status, three unused bytes, count (16), position (32), length (16), name, NUL, data.
        const int length = Read16(reply + 12);
        const std::size_t payloadEnd = kReplyBufferSize - 1;
        std::size_t at = 14;
        while (at < payloadEnd && reply[at] != 0)
            ++at;
        ++at;
        // A length above the block size or beyond the bytes received is a bad frame, not a copy.
        const std::size_t received = static_cast<std::size_t>(nPayloadLength > 0 ? nPayloadLength - 1 : 0); // before ETX
        if (length < 0 || static_cast<std::size_t>(length) > kFileBlockSize || at + static_cast<std::size_t>(length) > received
            || at + static_cast<std::size_t>(length) > payloadEnd) {
            ++nReceiveErrorCount;
            return 0;
        }
        *blockCount = Read16(reply + 6);
        *position = static_cast<int>(Read32(reply + 8));
        *blockLength = length;
        std::memcpy(data, reply + at, static_cast<std::size_t>(length));
        return 1;
    });
}

int CInstrumentProtocol::StoreFileBlock(const char* localPath, int block, int blockCount, int blockLength,
                                        const std::uint8_t* data)
{
    namespace fs = std::filesystem;
    const fs::path target = fs::u8path(localPath);
    fs::path temporary = target;
    temporary.replace_extension("tmp1");
    if (block != 1 && block != nLastStoredBlock + 1)
        return -3;
    std::FILE* file = std::fopen(temporary.c_str(), block == 1 ? "wb+" : "ab+");
    if (!file) {
        LinkDebugF("Can't open file %s, error = %s\n", localPath, std::strerror(errno));
        return -1;
    }
    const std::size_t size = blockLength > 0 ? static_cast<std::size_t>(blockLength) : 0;
    const std::size_t written = size ? std::fwrite(data, 1, size, file) : 0;
    const bool flushed = std::fflush(file) == 0;
    const bool closed = std::fclose(file) == 0;
    nLastStoredBlock = block;
    if (written != size || !flushed || !closed)
        return -2;
    if (block == blockCount) {
        std::error_code ignored;
        fs::remove(target, ignored);
        std::error_code error;
        fs::rename(temporary, target, error);
        if (error)
            return -3;
    }
    return static_cast<int>(size);
}

int CInstrumentProtocol::SendFileBlock(int block, int blockCount, int position, int blockLength,
                                       const std::uint8_t* data, const char* deviceFile)
{
    return RepeatBlockExchange(*this, 6, [&](int seconds) {
        BeginBlockFrame(*this, '-', block);
        PutFramed16(*this, static_cast<std::uint16_t>(blockCount));
        PutFramed32(*this, static_cast<std::uint32_t>(position));
        PutFramed16(*this, static_cast<std::uint16_t>(blockLength));
        PutName(*this, deviceFile);
        for (int i = 0; i < blockLength; ++i)
            PutFramed(data[i]);
        EndFrame(nPortNumber);
        ++nTxSubSequence;
        const int result = AwaitReply(*this, '-', seconds);
        if (result == 0)
            nTxSequence = static_cast<std::uint8_t>((nTxSequence + 1) % 10);
        return result;
    });
}
