// The TCP socket of a network instrument: IPv4, non-blocking connect bounded by 5 s, reads that
// wait at most 1 ms. The client may carry the bytes itself with its read and write handlers.
#include "link/FdIo.h"
#include "link/InstrumentProtocol.h"
#include "link/Transports.h"
#include "util/Clock.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Connects a CInstrumentProtocol to its instrument over a socket and moves bytes both ways.
// SetSocketPeer has to come before OpenSocket, which chooses the transport once the connect has
// succeeded; the functions of the socket's table then lead back into SocketWrite, SocketReceive
// and ReadSocketByte. They share hSocket, where a negative value means closed. Whoever notices a
// peer close or a failed send reports it, closes the link and marks it lost on the spot, so a
// caller has to judge a read by its byte count.
constexpr int kConnectWaitMs = 5000;
constexpr int kReadWaitMs = 1;

bool SetBlocking(int fd, bool blocking)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0)
        return false;
    return ::fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

} // namespace

void CInstrumentProtocol::SetSocketPeer(const std::string& ip, int port, bool addressSet)
{
    SocketHost = ip;
    nSocketPort = port;
    bSocketAddressSet = addressSet;
}

// An unset address wins over the other two forms, since host and port would mean nothing in the
// text. Code 0 leaves out the system's reason; on Linux code 111 appends "Connection refused (code
// 111)". Text beyond 1000 characters is cut off by snprintf.
void CInstrumentProtocol::ReportSocketError(const char* text, int code)
{
    char message[1001];
    if (!bSocketAddressSet)
        std::snprintf(message, sizeof message, "TCP connection: IP address/port are not set correctly");
    else if (code == 0)
        std::snprintf(message, sizeof message, "TCP connection with %s (%i): %s", SocketHost.c_str(), nSocketPort,
                      text);
    else
        std::snprintf(message, sizeof message, "TCP connection with %s (%i): %s: %s (code %i)", SocketHost.c_str(),
                      nSocketPort, text, std::strerror(code), code);
    if (DebugMessageHandler)
        DebugMessageHandler(message);
}

// Accepts a dotted IPv4 address only: inet_pton does no name lookup, so "localhost" is reported
// with EINVAL just like an empty host.
bool CInstrumentProtocol::SocketPeerValid()
{
    in_addr address{};
    if (::inet_pton(AF_INET, SocketHost.c_str(), &address) == 1)
        return true;
    ReportSocketError("connect failed", EINVAL);
    return false;
}

int CInstrumentProtocol::OpenSocket()
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(nSocketPort));
    if (::inet_pton(AF_INET, SocketHost.c_str(), &address.sin_addr) != 1) {
        ReportSocketError("connect failed", EINVAL);
        return 0;
    }
    hSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (hSocket < 0) {
        ReportSocketError("creating socket failed", errno);
        hSocket = kandrel::kInvalidFd;
        return 0;
    }
    timeval receiveTimeout{5, 0};
    ::setsockopt(hSocket, SOL_SOCKET, SO_RCVTIMEO, &receiveTimeout, sizeof receiveTimeout);
    // A blocking connect could hang for as long as the kernel keeps retrying. Non-blocking, it
    // returns at once with EINPROGRESS and CheckSocket bounds the wait; blocking mode comes back
    // after success.
    SetBlocking(hSocket, false);
    const int rc = ::connect(hSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // errno is taken here because the calls that follow may overwrite it.
    int error = rc == 0 ? 0 : errno;
    if (rc == 0 || (error == EINPROGRESS && CheckSocket() == 1)) {
        SetBlocking(hSocket, true);
        // Sequence number and frame version belong to one connection, so values left from an
        // earlier one must not reach the first frames of this one.
        nLastRxSequence = 0;
        FrameParser.Version = 0;
        ChooseTransport();
        return 1;
    }
    if (error == EINPROGRESS) {
        socklen_t length = sizeof error;
        if (::getsockopt(hSocket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            error = 0;
    }
    ReportSocketError("connect failed", error);
    if (::close(hSocket) != 0)
        ReportSocketError("closing socket", errno);
    hSocket = kandrel::kInvalidFd;
    return 0;
}

// Tells whether a pending connect has succeeded. A refused connect makes the socket writable too,
// so POLLOUT only says that the attempt is over and SO_ERROR says how it ended. A closed socket, a
// time-out and a failed poll all give 0.
int CInstrumentProtocol::CheckSocket()
{
    if (hSocket < 0)
        return 0;
    pollfd p{hSocket, POLLOUT, 0};
    if (::poll(&p, 1, kandrel::Clock::realMs(kConnectWaitMs)) <= 0)
        return 0;
    int error = 0;
    socklen_t length = sizeof error;
    if ((p.revents & POLLOUT) == 0 || ::getsockopt(hSocket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return 0;
    return error == 0 ? 1 : 0;
}

namespace {

// Closing as the session means it when it said so, else the socket alone.
void CloseSocketLinkOf(CInstrumentProtocol& p)
{
    if (p.CloseSocketLink)
        p.CloseSocketLink(p);
    else
        p.CloseSocket();
}

} // namespace

// Empties the receive block before touching the socket, which keeps the bytes in order: with 3
// bytes buffered and size 10 it returns those 3 and leaves the socket for the next call. A closed
// socket skips the wait so that SocketReceive can cancel the command.
int CInstrumentProtocol::SocketRead(char* buffer, int size, int* received)
{
    *received = 0;
    // Bytes the link has taken already come first.
    if (const int buffered = std::min(nReceiveEnd - nReceiveBegin, size); buffered > 0) {
        std::memcpy(buffer, ReceiveBlock.data() + nReceiveBegin, static_cast<std::size_t>(buffered));
        nReceiveBegin += buffered;
        *received = buffered;
        return 1;
    }
    if (hSocket >= 0 && !kandrel::WaitReadable(hSocket, kReadWaitMs))
        return 0;
    return SocketReceive(buffer, size, received);
}

int CInstrumentProtocol::SocketReceive(char* buffer, int size, int* received)
{
    *received = 0;
    if (hSocket < 0) {
        // No connection left: the running command ends with a cancel.
        SetCancel(1);
        CloseSocketLinkOf(*this);
        return 0;
    }
    const ssize_t n = ::recv(hSocket, buffer, static_cast<std::size_t>(size > 0 ? size : 0), MSG_DONTWAIT);
    // MSG_DONTWAIT makes an idle connection fail with EAGAIN instead of blocking; the result is 0
    // and the link stays open.
    if (n < 0)
        return 0;
    if (n == 0) {
        // The instrument closed the connection: end the command and drop the link.
        ReportSocketError("connection closed by the instrument", 0);
        SetCancel(1);
        CloseSocketLinkOf(*this);
        MarkLinkLost();
        // Returns 1 although no byte came, so only *received tells a closed connection from data.
        return 1;
    }
    *received = static_cast<int>(n);
    return 1;
}

void CInstrumentProtocol::ReadSocketByte(char* buffer, int* count)
{
    if (ReadHandler) {
        *count = 0;
        ReadHandler(buffer, 1, count);
        return;
    }
    SocketRead(buffer, 1, count);
}

int CInstrumentProtocol::SocketWrite(const char* data, int count)
{
    if (hSocket < 0) {
        CloseSocketLinkOf(*this);
        return 0;
    }
    // Tested after the socket, so an empty write succeeds only on an open link.
    if (count <= 0)
        return 1;
    if (!kandrel::WriteFully(hSocket, reinterpret_cast<const std::uint8_t*>(data), static_cast<std::size_t>(count),
                             kConnectWaitMs, true)) {
        // errno is passed on before the close below can change it.
        ReportSocketError("Send failed", errno);
        CloseSocketLinkOf(*this);
        MarkLinkLost();
        return 0;
    }
    return 1;
}

int CInstrumentProtocol::CloseSocket()
{
    if (hSocket < 0)
        return 1;
    // ENOTCONN is expected when the peer has already gone and is not worth a message; the
    // descriptor still has to be closed.
    if (::shutdown(hSocket, SHUT_RDWR) != 0 && errno != ENOTCONN)
        ReportSocketError("shutdown failed", errno);
    if (::close(hSocket) != 0)
        ReportSocketError("closing socket failed", errno);
    hSocket = kandrel::kInvalidFd;
    return 1;
}

namespace kandrel {

namespace {

// The socket reports and closes a failed link itself; to the caller a write always went out.
bool WriteSocket(CInstrumentProtocol& p, const std::uint8_t* bytes, int count)
{
    if (p.WriteHandler)
        p.WriteHandler(reinterpret_cast<const char*>(bytes), count);
    else
        p.SocketWrite(reinterpret_cast<const char*>(bytes), count);
    return true;
}

// The client's read handler carries one byte per call; the socket gives what is waiting.
int ReadSocketWaiting(CInstrumentProtocol& p, std::uint8_t* bytes, int size)
{
    int count = 0;
    if (p.ReadHandler)
        p.ReadHandler(reinterpret_cast<char*>(bytes), 1, &count);
    else
        p.SocketReceive(reinterpret_cast<char*>(bytes), size, &count);
    // Does not return -1 for a lost link, as SocketReceive has by then closed it and set the
    // cancel. A negative count from the handler becomes 0.
    return count > 0 ? count : 0;
}

// With a read handler the bytes do not come through hSocket, so polling it would prove nothing.
// True means only that a wait took place, not that input arrived.
bool WaitSocket(CInstrumentProtocol& p, int ms)
{
    if (p.ReadHandler || p.hSocket < 0)
        return false;
    WaitReadable(p.hSocket, ms);
    return true;
}

void PurgeSocket(CInstrumentProtocol& p)
{
    // Bounds the loop against an instrument that never stops sending. Normally it ends at the
    // first read without a byte, which on the socket is after about 1 ms of silence.
    constexpr int kPurgeReadLimit = 1000001;
    for (int i = 0; i < kPurgeReadLimit; ++i) {
        char c = 0;
        int count = 0;
        p.ReadSocketByte(&c, &count);
        if (count == 0)
            break;
    }
}

} // namespace

const Transport kSocketTransport = {WriteSocket, ReadSocketWaiting, WaitSocket, PurgeSocket, true};

} // namespace kandrel
