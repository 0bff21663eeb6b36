// CRC-16 of measurement data blocks (polynomial 0x1021, start 0, most significant bit first).
// The link's CRC module serves this once it is on this branch.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kandrel {

inline std::uint16_t BlockCrc16(const std::uint8_t* data, std::size_t size)
{
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
        crc = static_cast<std::uint16_t>(crc ^ (data[i] << 8));
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

} // namespace kandrel
