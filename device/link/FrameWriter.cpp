// Assembling one outgoing frame: header, escaped payload, CRC, end byte. The frame collects in the
// send buffer and leaves in one write at EOT.
#include "link/InstrumentProtocol.h"
#include "util/Clock.h"
#include "link/Crc16.h"

using namespace kandrel;

std::size_t CInstrumentProtocol::CrcIndex() const
{
    // One register pair per link; a port number beyond the table shares the first pair.
    return nPortNumber >= 0 && static_cast<std::size_t>(nPortNumber) < kCrcRegisters
        ? static_cast<std::size_t>(nPortNumber)
        : 0;
}

void CInstrumentProtocol::BeginFrame(int /*link*/)
{
    PurgePort();
    Clock::sleepMs(20);
    nSendCount = 0;
    bBufferedOutput = 1;
    PutChar(kStx);
    PutChar('1');
    PutChar(static_cast<std::uint8_t>('0' + nTxSequence));
    PutChar(static_cast<std::uint8_t>('0' + nTxSubSequence));
    PutChar(kHeaderMarker);
    TxCrc[CrcIndex()] = 0x1021; // the CRC of the SOH that follows
    PutChar(kSoh);
}

void CInstrumentProtocol::PutFramed(std::uint8_t b)
{
    std::uint16_t& crc = TxCrc[CrcIndex()];
    crc = Crc16Update(crc, b);
    std::uint8_t out[2];
    const std::size_t n = EscapeByte(b, out);
    for (std::size_t i = 0; i < n; ++i)
        PutChar(out[i]);
}

void CInstrumentProtocol::EndFrame(int /*link*/)
{
    std::uint16_t& crc = TxCrc[CrcIndex()];
    crc = Crc16Update(crc, kEtx);
    PutChar(kEtx);
    const std::uint16_t value = crc;
    std::uint8_t out[2];
    for (const std::uint8_t b : {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)}) {
        const std::size_t n = EscapeByte(b, out);
        for (std::size_t i = 0; i < n; ++i)
            PutChar(out[i]);
    }
    PutChar(kEot);
    nSendCount = 0;
    bBufferedOutput = 0;
}
