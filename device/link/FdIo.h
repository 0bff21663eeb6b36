// Non-blocking descriptor helpers shared by the serial port and the TCP socket.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kandrel {

// Takes up to `size` waiting bytes without blocking: their count, 0 when none waits, -1 when the
// peer closed or the descriptor failed.
int ReadWaiting(int fd, std::uint8_t* bytes, int size, bool socket);
// Writes all `size` bytes, waiting for room up to `timeoutMs` clock milliseconds in all;
// false when the link failed or stayed full. A short write is never counted as sent.
bool WriteFully(int fd, const std::uint8_t* data, std::size_t size, int timeoutMs, bool socket);
// Waits up to `ms` clock milliseconds until `fd` is readable (or failed); true when it is.
bool WaitReadable(int fd, int ms);

} // namespace kandrel
