// What every framed packet shares: little-endian fields in the payload, a fresh sequence number
// per packet, and the single long attempt that old network firmware needs.
#pragma once

#include "link/InstrumentProtocol.h"

#include <cstdint>

namespace kandrel {

inline void PutFramed16(CInstrumentProtocol& p, std::uint16_t v)
{
    p.PutFramed(static_cast<std::uint8_t>(v & 0xFF));
    p.PutFramed(static_cast<std::uint8_t>(v >> 8));
}

inline void PutFramed32(CInstrumentProtocol& p, std::uint32_t v)
{
    PutFramed16(p, static_cast<std::uint16_t>(v & 0xFFFF));
    PutFramed16(p, static_cast<std::uint16_t>(v >> 16));
}

// A new packet: the next sequence number, sub-sequence and last received sequence from zero.
inline void StartPacketSequence(CInstrumentProtocol& p)
{
    p.nLastRxSequence = 0;
    p.nTxSequence = static_cast<std::uint8_t>((p.nTxSequence + 1) % 10);
    p.nTxSubSequence = 0;
}

// Old network firmware answers slowly and loses a repeated frame: one attempt, 30 s.
inline bool IsOldNetworkLink(const CInstrumentProtocol& p)
{
    return p.OverSocket() && p.Caps.slowNetworkFirmware;
}

} // namespace kandrel
