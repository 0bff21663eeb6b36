/*
 * Computes the frame check-sum a byte at a time from a table built at compile time, and gives
 * bytes their escaped form for the wire.
 */
#include "link/Crc16.h"

#include <array>

namespace kandrel {
namespace {

constexpr std::array<std::uint16_t, 256> MakeTable()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        // The index stands in the high byte and is shifted out bit by bit: entry 1 reaches 0x8000
        // after seven shifts and ends as 0x1021.
        std::uint16_t crc = static_cast<std::uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
        table[i] = crc;
    }
    return table;
}

constexpr auto kTable = MakeTable();

} // namespace

std::uint16_t Crc16Update(std::uint16_t crc, std::uint8_t byte)
{
    return static_cast<std::uint16_t>((crc << 8) ^ kTable[((crc >> 8) ^ byte) & 0xFF]);
}

// Data may come in pieces when each result is passed on as the next `crc`.
std::uint16_t Crc16(const std::uint8_t* data, std::size_t size, std::uint16_t crc)
{
    for (std::size_t i = 0; i < size; ++i)
        crc = Crc16Update(crc, data[i]);
    return crc;
}

std::size_t EscapeByte(std::uint8_t b, std::uint8_t out[2])
{
    if (!NeedsEscape(b)) {
        out[0] = b;
        return 1;
    }
    out[0] = kEsc;
    // 0x02 travels as 0x1B 0x1D, and 0 as 0x1B 0x1B.
    out[1] = static_cast<std::uint8_t>(b + 27);
    return 2;
}

} // namespace kandrel
