// Non-blocking descriptor helpers shared by the serial port and the TCP socket.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kandrel {

// Result of taking one byte from a descriptor.
enum class ByteRead { None, Byte, Lost };

// Reads one byte if one is waiting; Lost when the peer closed or the descriptor failed.
ByteRead ReadOneByte(int fd, std::uint8_t& byte, bool socket);
// Writes all `size` bytes, waiting for room up to `timeoutMs` clock milliseconds in all;
// false when the link failed or stayed full. A short write is never counted as sent.
bool WriteFully(int fd, const std::uint8_t* data, std::size_t size, int timeoutMs, bool socket);
// Waits up to `ms` clock milliseconds until `fd` is readable (or failed); true when it is.
bool WaitReadable(int fd, int ms);

} // namespace kandrel
