// The corners of the last instrument auto-positioning as the protocol keeps them for the table
// measuring: int32 slots in the protocol's auto-positioning buffer, so the line search of the
// column scan reads the same table positions the reply gave.
#pragma once

#include "link/InstrumentProtocol.h"

#include <cstdint>
#include <cstring>

namespace kandrel {

// Slots of the buffer: the corner points x0, x1, x3 and y0, y1, y3 of the last "AP", "AP1" or
// "AP5" command or reply, then the reply's extra value.
enum ApSlot { ApX0 = 0, ApX1, ApX3, ApY0, ApY1, ApY3, ApExtra, ApSlotCount };

static_assert(ApSlotCount * sizeof(std::int32_t) <= kAutoPosBufferSize);

// 0 while the buffer is not set up.
inline std::int32_t ApValue(const CInstrumentProtocol& p, ApSlot slot)
{
    std::int32_t value = 0;
    const std::size_t at = static_cast<std::size_t>(slot) * sizeof value;
    if (p.AutoPosBuffer.size() >= at + sizeof value)
        std::memcpy(&value, p.AutoPosBuffer.data() + at, sizeof value);
    return value;
}

inline void SetApValue(CInstrumentProtocol& p, ApSlot slot, std::int32_t value)
{
    const std::size_t at = static_cast<std::size_t>(slot) * sizeof value;
    if (p.AutoPosBuffer.size() >= at + sizeof value)
        std::memcpy(p.AutoPosBuffer.data() + at, &value, sizeof value);
}

} // namespace kandrel
