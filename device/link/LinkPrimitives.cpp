// The byte primitives of the link. Each call chooses its path again: the TCP socket while the
// device is a network instrument, the FTDI device while a USB index is set, else the COM port.
#include "api/ZudiruvOperations.h"
#include "util/Clock.h"
#include "link/Crc16.h"
#include "link/Transports.h"

#include <cstring>

using kandrel::ByteRead;

namespace {
constexpr int kDefaultBaudRate = 57600;
constexpr int kPurgeReadLimit = 1000001;
constexpr std::size_t kPurgeClearBytes = 550;
} // namespace

CInstrumentProtocol::LinkPath CInstrumentProtocol::CurrentPath() const
{
    if (Owner && Owner->s_nEnableSocket == 1)
        return LinkPath::Socket;
    return nUsbDeviceIndex >= 0 ? LinkPath::Usb : LinkPath::Serial;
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
    return port != 0 ? kandrel::OpenSerialPort(*this, port) : kandrel::OpenUsbPort(*this);
}

int CInstrumentProtocol::ClosePort()
{
    return nUsbDeviceIndex >= 0 ? kandrel::CloseUsb(*this) : kandrel::CloseSerial(*this);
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
    switch (CurrentPath()) {
    case LinkPath::Socket:
        if (Owner->WriteHandler)
            Owner->WriteHandler(reinterpret_cast<const char*>(bytes), count);
        else
            Owner->TcpSocketWrite(reinterpret_cast<const char*>(bytes), count);
        break;
    case LinkPath::Serial:
        if (!kandrel::WriteSerial(*this, bytes, count)) {
            MarkLinkLost();
            return;
        }
        break;
    case LinkPath::Usb:
        if (!kandrel::WriteUsb(*this, bytes, count)) {
            MarkLinkLost();
            return;
        }
        break;
    }
    if (nWritePauseMs > 0)
        kandrel::Clock::sleepMs(nWritePauseMs);
}

bool CInstrumentProtocol::ReadWaitingByte(std::uint8_t& byte)
{
    if (bPortClosed == 1)
        return false;
    ByteRead result = ByteRead::None;
    switch (CurrentPath()) {
    case LinkPath::Socket: {
        int count = 0;
        Owner->ReadSocketByte(reinterpret_cast<char*>(&byte), &count);
        return count == 1;
    }
    case LinkPath::Serial:
        result = kandrel::ReadSerialByte(hComPort, byte);
        break;
    case LinkPath::Usb:
        result = kandrel::ReadUsbByte(*this, byte);
        break;
    }
    if (result == ByteRead::Lost)
        MarkLinkLost();
    return result == ByteRead::Byte;
}

void CInstrumentProtocol::WaitForInput(int ms)
{
    switch (CurrentPath()) {
    case LinkPath::Socket:
        if (!Owner->ReadHandler && Owner->hSocket >= 0) {
            kandrel::WaitReadable(Owner->hSocket, ms);
            return;
        }
        break;
    case LinkPath::Serial:
        if (hComPort >= 0) {
            kandrel::WaitReadable(hComPort, ms);
            return;
        }
        break;
    case LinkPath::Usb:
        break;
    }
    kandrel::Clock::sleepMs(ms);
}

int CInstrumentProtocol::ReadChar(int handle, std::uint8_t* byte, int* count)
{
    *byte = 0;
    *count = 0;
    switch (CurrentPath()) {
    case LinkPath::Socket:
        Owner->ReadSocketByte(reinterpret_cast<char*>(byte), count);
        return 1;
    case LinkPath::Serial: {
        const ByteRead r = kandrel::ReadSerialByte(handle, *byte);
        if (r == ByteRead::Lost) {
            MarkLinkLost();
            return 0;
        }
        *count = r == ByteRead::Byte ? 1 : 0;
        return 1;
    }
    case LinkPath::Usb: {
        const ByteRead r = kandrel::ReadUsbByte(*this, *byte);
        if (r == ByteRead::Lost)
            MarkLinkLost();
        if (r != ByteRead::Byte) {
            *byte = 0;
            return 0;
        }
        *count = 1;
        return 1;
    }
    }
    return 0;
}

void CInstrumentProtocol::PurgePort()
{
    switch (CurrentPath()) {
    case LinkPath::Socket:
        for (int i = 0; i < kPurgeReadLimit; ++i) {
            char c = 0;
            int count = 0;
            Owner->ReadSocketByte(&c, &count);
            if (count == 0)
                break;
        }
        break;
    case LinkPath::Serial:
        kandrel::PurgeSerial(*this);
        break;
    case LinkPath::Usb:
        kandrel::PurgeUsb(*this);
        break;
    }
    if (!ReplyBuffer.empty())
        std::memset(ReplyBuffer.data(), 0, kPurgeClearBytes);
    nReplyLength = 0;
    bBinaryMode = 0;
    bBlockComplete = 0;
    nDataBlockCount = 0;
}
