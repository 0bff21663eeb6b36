/*
 * Moves bytes over a tty or socket descriptor and turns system call results into a few plain
 * outcomes. Callers typically wait with WaitReadable and then take the bytes with ReadWaiting,
 * while WriteFully does its own waiting.
 */
#include "link/FdIo.h"

#include "util/Clock.h"

#include <cerrno>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kandrel {

int ReadWaiting(int fd, std::uint8_t* bytes, int size, bool socket)
{
    if (fd < 0)
        return -1;
    const auto room = static_cast<std::size_t>(size > 0 ? size : 0);
    for (;;) {
        // read has no per-call flag like MSG_DONTWAIT, so a tty descriptor must already be
        // non-blocking.
        const ssize_t n = socket ? ::recv(fd, bytes, room, MSG_DONTWAIT) : ::read(fd, bytes, room);
        if (n > 0)
            return static_cast<int>(n);
        if (n == 0)
            return socket ? -1 : 0; // a tty read of 0 means nothing waiting
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        return -1;
    }
}

bool WriteFully(int fd, const std::uint8_t* data, std::size_t size, int timeoutMs, bool socket)
{
    if (fd < 0)
        return false;
    // One deadline covers the whole buffer; partial writes do not extend it.
    const std::int64_t deadline = Clock::nowMs() + timeoutMs;
    std::size_t done = 0;
    while (done < size) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that could
        // end the process.
        const ssize_t n = socket ? ::send(fd, data + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT)
                                 : ::write(fd, data + done, size - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        const std::int64_t left = deadline - Clock::nowMs();
        if (left <= 0)
            return false;
        pollfd p{fd, POLLOUT, 0};
        // After a timeout or an interrupted poll, the loop tries the write again before testing
        // the deadline.
        if (::poll(&p, 1, Clock::realMs(static_cast<int>(left))) < 0 && errno != EINTR)
            return false;
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL))
            return false;
    }
    return true;
}

bool WaitReadable(int fd, int ms)
{
    if (fd < 0)
        return false;
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, Clock::realMs(ms)) > 0;
}

} // namespace kandrel
