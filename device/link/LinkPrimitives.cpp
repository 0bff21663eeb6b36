// The byte primitives of the link, over the transport chosen when the link opened: the TCP socket
// while the device is a network instrument, the FTDI device while a USB index is set, else the
// COM port.
#include "link/Crc16.h"
#include "link/InstrumentProtocol.h"
#include "link/Transports.h"
#include "util/Clock.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kDefaultBaudRate = 57600;
constexpr std::size_t kPurgeClearBytes = 550;
// An idle wait pumps messages this often; it is also the longest a cancel goes unseen.
constexpr int kIdlePumpMs = 50;
} // namespace

void CInstrumentProtocol::ChooseTransport()
{
    // Bytes a former link left behind are none of the new one's.
    nReceiveBegin = nReceiveEnd = 0;
    if (SocketSwitchOn())
        Link = &kandrel::kSocketTransport;
    else
        Link = nUsbDeviceIndex >= 0 ? &kandrel::kUsbTransport : &kandrel::kSerialTransport;
}

bool CInstrumentProtocol::OverSocket() const
{
    return Link == &kandrel::kSocketTransport;
}

int CInstrumentProtocol::OpenPort(int port, int baud)
{
    nActualBaudRate = baud != 0 ? baud : kDefaultBaudRate;
    // Measurement reception and frame parser start afresh.
    if (!DataBlock.empty())
        DataBlock[0] = 0;
    bBinaryMode = 0;
    bBlockComplete = 0;
    bTextCollect = 0;
    bTextComplete = 0;
    bPortClosed = 0;
    FrameParser.bInBody = 0;
    FrameParser.nTrailerCount = 0;
    FrameParser.bHeader = 0;
    FrameParser.bRepeatAck = 0;
    FrameParser.bSkipRepeat = 0;
    const int opened = port != 0 ? kandrel::OpenSerialPort(*this, port) : kandrel::OpenUsbPort(*this);
    ChooseTransport();
    return opened;
}

int CInstrumentProtocol::ClosePort()
{
    const int closed = nUsbDeviceIndex >= 0 ? kandrel::CloseUsb(*this) : kandrel::CloseSerial(*this);
    ChooseTransport();
    return closed;
}

void CInstrumentProtocol::MarkLinkLost()
{
    bPortClosed = 1;
}

void CInstrumentProtocol::PutChar(std::uint8_t c)
{
    if (bBufferedOutput == 1) {
        SendBuffer[static_cast<std::size_t>(nSendCount++)] = c;
        if (nSendCount > static_cast<int>(kandrel::kSendBufferSize) - 1) {
            FlushSendBuffer(SendBuffer.data(), nSendCount);
            nSendCount = 0;
        }
        if (c == kandrel::kEot || c == '\r') {
            FlushSendBuffer(SendBuffer.data(), nSendCount);
            nSendCount = 0;
        }
        return;
    }
    FlushSendBuffer(&c, 1);
}

void CInstrumentProtocol::PutText(const char* text)
{
    for (; *text; ++text)
        PutChar(static_cast<std::uint8_t>(*text));
}

void CInstrumentProtocol::FlushSendBuffer(const std::uint8_t* bytes, int count)
{
    if (bPortClosed == 1 || count <= 0)
        return;
    if (!Link->write(*this, bytes, count)) {
        MarkLinkLost();
        return;
    }
    if (nWritePauseMs > 0)
        kandrel::Clock::sleepMs(nWritePauseMs);
}

int CInstrumentProtocol::FillReceiveBlock()
{
    if (nReceiveBegin < nReceiveEnd)
        return nReceiveEnd - nReceiveBegin;
    nReceiveBegin = nReceiveEnd = 0;
    const int count = Link->readSome(*this, ReceiveBlock.data(), static_cast<int>(ReceiveBlock.size()));
    if (count < 0) {
        MarkLinkLost();
        return -1;
    }
    nReceiveEnd = count;
    return count;
}

bool CInstrumentProtocol::ReadWaitingByte(std::uint8_t& byte)
{
    if (bPortClosed == 1 || FillReceiveBlock() <= 0)
        return false;
    byte = ReceiveBlock[static_cast<std::size_t>(nReceiveBegin++)];
    return true;
}

void CInstrumentProtocol::WaitForInput(int ms)
{
    if (nReceiveBegin < nReceiveEnd)
        return;
    const std::int64_t now = kandrel::Clock::nowMs();
    if (now >= nNextIdlePumpMs) {
        nNextIdlePumpMs = now + kIdlePumpMs;
        DoEvents();
    }
    const int wait = std::max(ms, static_cast<int>(nNextIdlePumpMs - now));
    if (!Link->wait(*this, wait))
        kandrel::Clock::sleepMs(ms); // nothing to block on (a client's read handler): a short tick
}

int CInstrumentProtocol::ReadChar(int, std::uint8_t* byte, int* count)
{
    *byte = 0;
    *count = 0;
    const int waiting = FillReceiveBlock();
    if (waiting > 0) {
        *byte = ReceiveBlock[static_cast<std::size_t>(nReceiveBegin++)];
        *count = 1;
        return 1;
    }
    if (waiting < 0)
        return 0;
    return Link->emptyReadSucceeds ? 1 : 0;
}

void CInstrumentProtocol::PurgePort()
{
    nReceiveBegin = nReceiveEnd = 0;
    Link->purge(*this);
    ForgetReceived();
}

void CInstrumentProtocol::ForgetReceived()
{
    if (!ReplyBuffer.empty())
        std::memset(ReplyBuffer.data(), 0, kPurgeClearBytes);
    nReplyLength = 0;
    bBinaryMode = 0;
    bBlockComplete = 0;
    nDataBlockCount = 0;
}
