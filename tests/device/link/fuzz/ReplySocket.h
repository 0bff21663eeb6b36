// The instrument's side of a network link for fuzz targets: the bytes it sends, cut into the
// pieces the socket delivers, followed by hanging up; the device object reads them through its
// own socket transport as it reads a real instrument.
#pragma once

#include "../LinkTestDevice.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace tessora::fuzz {

class ReplySocket {
public:
    // `seed` chooses the cuts; each piece is one socket message, so the reader sees exactly them.
    ReplySocket(const std::uint8_t* data, std::size_t size, unsigned seed)
    {
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair_) != 0)
            std::abort();
        const int buffer = 1 << 21; // far more than an input of 64 KiB and what the library sends back
        for (int fd : pair_) {
            ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
            ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
        }
        for (std::size_t at = 0; at < size;) {
            seed = seed * 1103515245u + 12345u;
            const std::size_t piece = std::min<std::size_t>(size - at, 1 + (seed >> 16) % 700);
            if (::send(pair_[0], data + at, piece, MSG_NOSIGNAL) < 0)
                std::abort();
            at += piece;
        }
        ::shutdown(pair_[0], SHUT_WR);
    }
    ~ReplySocket() { ::close(pair_[0]); }
    ReplySocket(const ReplySocket&) = delete;
    ReplySocket& operator=(const ReplySocket&) = delete;

    // Connects the device as a network instrument so identified; the device closes its end.
    void Connect(tessora::test::LinkTestDevice& device, const tessora::test::Identity& identity)
    {
        device->s_nEnableSocket = 1;
        device.protocol().hSocket = pair_[1];
        device.protocol().ChooseTransport();
        device.protocol().bPortClosed = 0;
        device.Identify(identity);
        // Time-outs and pauses pass at once; the device sets the clock back when it goes.
        kandrel::Clock::setScaleForTests(1000.0);
    }

private:
    int pair_[2] = {-1, -1};
};

} // namespace tessora::fuzz
