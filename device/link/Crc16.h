// CRC-16 of the instrument frames (polynomial 0x1021, start 0, no reflection, no final XOR),
// and the escaping of payload and check-sum bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kandrel {

inline constexpr std::uint8_t kStx = 0x02;
inline constexpr std::uint8_t kSoh = 0x01;
inline constexpr std::uint8_t kEtx = 0x03;
inline constexpr std::uint8_t kEot = 0x04;
inline constexpr std::uint8_t kEsc = 0x1B;
inline constexpr std::uint8_t kAck = 0x06;
inline constexpr std::uint8_t kNak = 0x15;
inline constexpr std::uint8_t kHeaderMarker = 0xA5;

std::uint16_t Crc16Update(std::uint16_t crc, std::uint8_t byte);
std::uint16_t Crc16(const std::uint8_t* data, std::size_t size, std::uint16_t crc = 0);

// Bytes below 5 and ESC itself travel as ESC followed by the byte plus 27.
constexpr bool NeedsEscape(std::uint8_t b) { return b < 5 || b == kEsc; }
// Writes the travelling form of `b` to `out` and returns its length (1 or 2).
std::size_t EscapeByte(std::uint8_t b, std::uint8_t out[2]);

} // namespace kandrel
