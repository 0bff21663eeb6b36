// The instrument's side of a network link for fuzz targets. The input holds the instrument's
// answers, separated by "#~#": the first is waiting when the link opens, each further one is sent
// when the library has written a command (a write ending in CR or a frame's EOT), and after the
// last the instrument hangs up. Each answer travels cut into the pieces a seed chooses; the device
// object reads them through its own socket transport as it reads a real instrument.
#pragma once

#include "../LinkTestDevice.h"
#include "link/Crc16.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace tessora::fuzz {

class ReplySocket {
public:
    ReplySocket(const std::uint8_t* data, std::size_t size, unsigned seed) : seed_(seed)
    {
        const std::string_view input(reinterpret_cast<const char*>(data), size);
        for (std::size_t start = 0;;) {
            const std::size_t end = input.find("#~#", start);
            answers_.push_back(input.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
            if (end == std::string_view::npos)
                break;
            start = end + 3;
        }
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair_) != 0)
            std::abort();
        const int buffer = 1 << 21; // far more than an input of 64 KiB
        for (int fd : pair_) {
            ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
            ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
        }
    }
    ~ReplySocket()
    {
        current() = nullptr;
        ::close(pair_[0]);
    }
    ReplySocket(const ReplySocket&) = delete;
    ReplySocket& operator=(const ReplySocket&) = delete;

    // Connects the device as a network instrument so identified; the device closes its end.
    void Connect(tessora::test::LinkTestDevice& device, const tessora::test::Identity& identity)
    {
        device->linkSettings.s_nEnableSocket = 1;
        device.protocol().hSocket = pair_[1];
        device.protocol().ChooseTransport();
        device.protocol().WriteHandler = Written;
        device.protocol().bPortClosed = 0;
        device.Identify(identity);
        // Time-outs and pauses pass at once; the device sets the clock back when it goes.
        kandrel::Clock::setScaleForTests(1000.0);
        current() = this;
        SendNext();
    }

private:
    static ReplySocket*& current()
    {
        static ReplySocket* socket = nullptr;
        return socket;
    }

    // The library's writes: a command's end brings the next answer.
    static int Written(const char* bytes, int count)
    {
        if (count > 0 && current() && (bytes[count - 1] == '\r' || bytes[count - 1] == static_cast<char>(kandrel::kEot)))
            current()->SendNext();
        return count;
    }

    void SendNext()
    {
        if (next_ >= answers_.size())
            return;
        const std::string_view answer = answers_[next_++];
        for (std::size_t at = 0; at < answer.size();) {
            seed_ = seed_ * 1103515245u + 12345u;
            const std::size_t piece = std::min<std::size_t>(answer.size() - at, 1 + (seed_ >> 16) % 700);
            if (::send(pair_[0], answer.data() + at, piece, MSG_NOSIGNAL) < 0)
                std::abort();
            at += piece;
        }
        if (next_ == answers_.size())
            ::shutdown(pair_[0], SHUT_WR);
    }

    unsigned seed_;
    std::vector<std::string_view> answers_;
    std::size_t next_ = 0;
    int pair_[2] = {-1, -1};
};

} // namespace tessora::fuzz
