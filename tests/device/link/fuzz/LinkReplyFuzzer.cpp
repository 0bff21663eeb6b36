// Fuzz target of the instrument's replies over TCP: the first byte picks the firmware (plain text
// lines or framed packets) and how the rest is cut into the pieces the socket delivers; the rest
// is what the instrument sends while the library waits for command replies, until it hangs up.
#include "../LinkTestDevice.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// Each piece is one socket message, so the receiving side sees exactly these cuts.
void SendInPieces(int fd, const std::uint8_t* data, std::size_t size, unsigned seed)
{
    std::size_t at = 0;
    while (at < size) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t piece = std::min<std::size_t>(size - at, 1 + (seed >> 16) % 700);
        if (::send(fd, data + at, piece, MSG_NOSIGNAL) < 0)
            std::abort(); // the pair holds far more than an input of 64 KiB
        at += piece;
    }
    ::shutdown(fd, SHUT_WR);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair) != 0)
        std::abort();
    const int buffer = 1 << 21;
    ::setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    ::setsockopt(pair[1], SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    ::setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    SendInPieces(pair[0], data + 1, size - 1, data[0]);

    {
        tessora::test::LinkTestDevice device;
        device->s_nEnableSocket = 1;
        device.protocol().hSocket = pair[1];
        device.protocol().ChooseTransport();
        device.protocol().bPortClosed = 0;
        // Old plain-line firmware, framed commands, framed commands each answered.
        static constexpr int kFirmware[] = {300, 350, 400};
        device.Identify({.firmware = kFirmware[data[0] % 3]});
        kandrel::Clock::setScaleForTests(1000.0); // time-outs and pauses pass at once; the device resets it
        device.protocol().nPendingApIndex = (data[0] & 0x10) ? 2 : -1;
        for (const char* command : {"GV\r", "GT\r", "GL=P100,200\r", "S1\r", "GIV\r"}) {
            if (device.protocol().bPortClosed == 1)
                break;
            device.protocol().SendCommand(command);
        }
        device.protocol().nPendingApIndex = -1;
    }
    ::close(pair[0]);
    return 0;
}
