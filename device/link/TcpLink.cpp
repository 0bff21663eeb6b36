// One TCP connection per network instrument: IPv4, non-blocking connect bounded by 5 s, reads that
// wait at most 1 ms.
#include "api/DebugMessage.h"
#include "api/DeviceConnectionInfo.h"
#include "api/ZudiruvOperations.h"
#include "util/Clock.h"
#include "link/FdIo.h"
#include "link/MqttLink.h"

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

// Opens, reads, writes and closes the socket that CZudiruvOperations holds for its instrument.
// ConnectionInfo supplies the address and must be of type kTcpEntry before OpenTcpConnection can
// succeed. hSocket is shared by all of it, negative when closed. Failed sends and peer closes go
// through CloseTcpConnection and then mark the link lost in Protocol, while closing may itself
// send a last command through Protocol, so the close can be entered a second time from within.
constexpr int kConnectWaitMs = 5000;
constexpr int kReadWaitMs = 1;
constexpr int kTcpEntry = 2;

bool SetBlocking(int fd, bool blocking)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0)
        return false;
    return ::fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

} // namespace

// Without a usable ConnectionInfo the first branch is taken, which also keeps the other two from
// dereferencing a null pointer. Code 0 means there is no system error to spell out, so strerror is
// left out.
void CZudiruvOperations::ReportTcpError(const char* text, int code)
{
    char message[1001];
    if (!ConnectionInfo || ConnectionInfo->nType != kTcpEntry)
        std::snprintf(message, sizeof message, "TCP connection: IP address/port are not set correctly");
    else if (code == 0)
        std::snprintf(message, sizeof message, "TCP connection with %s (%i): %s", ConnectionInfo->IpAddress.c_str(),
                      ConnectionInfo->nPort, text);
    else
        std::snprintf(message, sizeof message, "TCP connection with %s (%i): %s: %s (code %i)",
                      ConnectionInfo->IpAddress.c_str(), ConnectionInfo->nPort, text, std::strerror(code), code);
    DebugMessage_d(message, this);
}

int CZudiruvOperations::OpenTcpConnection()
{
    if (!ConnectionInfo || ConnectionInfo->nType != kTcpEntry) {
        DebugMessage_d("Instrument IP address/port are not set", this);
        return 0;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(ConnectionInfo->nPort));
    // Only a numeric IPv4 address passes, as inet_pton resolves no host names.
    if (::inet_pton(AF_INET, ConnectionInfo->IpAddress.c_str(), &address.sin_addr) != 1) {
        ReportTcpError("connect failed", EINVAL);
        return 0;
    }
    // hSocket is about to be overwritten, which would leak an open descriptor. Coming after the
    // address check, this leaves the present connection alone when the new address is invalid.
    if (hSocket >= 0)
        CloseTcpConnection();
    hSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (hSocket < 0) {
        ReportTcpError("creating socket failed", errno);
        hSocket = kandrel::kInvalidFd;
        return 0;
    }
    timeval receiveTimeout{5, 0};
    ::setsockopt(hSocket, SOL_SOCKET, SO_RCVTIMEO, &receiveTimeout, sizeof receiveTimeout);
    // Non-blocking for the connect only, so that CheckTcpConnection can limit the wait with poll.
    SetBlocking(hSocket, false);
    const int rc = ::connect(hSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    int error = rc == 0 ? 0 : errno;
    if (rc == 0 || (error == EINPROGRESS && CheckTcpConnection() == 1)) {
        SetBlocking(hSocket, true);
        // The protocol state of an earlier connection must not be applied to the first frames of
        // this one.
        Protocol.nLastRxSequence = 0;
        Protocol.FrameParser.Version = 0;
        return 1;
    }
    if (error == EINPROGRESS) {
        socklen_t length = sizeof error;
        if (::getsockopt(hSocket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            error = 0;
    }
    ReportTcpError("connect failed", error);
    if (::close(hSocket) != 0)
        ReportTcpError("closing socket", errno);
    hSocket = kandrel::kInvalidFd;
    return 0;
}

// Waits for the pending connect and reads its outcome. poll signals a writable socket after a
// refusal as well, hence the look at SO_ERROR: 0 there means connected, any other value gives 0
// here.
int CZudiruvOperations::CheckTcpConnection()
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

// Gives 1 with *received above 0 for data, 0 when nothing came, and 1 with *received at 0 when the
// instrument has closed the connection. Callers therefore have to look at *received and not at the
// result alone.
int CZudiruvOperations::TcpSocketRead(char* buffer, int size, int* received)
{
    *received = 0;
    if (hSocket < 0) {
        // No connection left: the running command ends with a cancel.
        s_bCancel = 1;
        CloseTcpConnection();
        return 0;
    }
    // Up to 1 ms is spent here for input; the recv below then takes what is there without
    // blocking, even if that is less than size.
    if (!kandrel::WaitReadable(hSocket, kReadWaitMs))
        return 0;
    const ssize_t n = ::recv(hSocket, buffer, static_cast<std::size_t>(size > 0 ? size : 0), MSG_DONTWAIT);
    if (n < 0)
        return 0;
    if (n == 0) {
        // The instrument closed the connection: end the command and drop the link.
        ReportTcpError("connection closed by the instrument", 0);
        s_bCancel = 1;
        CloseTcpConnection();
        Protocol.MarkLinkLost();
        return 1;
    }
    *received = static_cast<int>(n);
    return 1;
}

void CZudiruvOperations::ReadSocketByte(char* buffer, int* count)
{
    if (ReadHandler) {
        *count = 0;
        ReadHandler(buffer, 1, count);
        return;
    }
    TcpSocketRead(buffer, 1, count);
}

int CZudiruvOperations::TcpSocketWrite(const char* data, int count)
{
    if (hSocket < 0) {
        CloseTcpConnection();
        return 0;
    }
    // An empty write counts as done, but only after the check that the socket is open.
    if (count <= 0)
        return 1;
    if (!kandrel::WriteFully(hSocket, reinterpret_cast<const std::uint8_t*>(data), static_cast<std::size_t>(count),
                             kConnectWaitMs, true)) {
        // Reported before the close, whose own system calls could replace errno.
        ReportTcpError("Send failed", errno);
        CloseTcpConnection();
        Protocol.MarkLinkLost();
        return 0;
    }
    return 1;
}

// Calling it on a closed socket is harmless and returns 1. The command has to go out before the
// shutdown, since it needs the connection that is being closed.
int CZudiruvOperations::CloseTcpConnection()
{
    if (hSocket < 0)
        return 1;
    // A send failing inside the command below closes the link again; that inner close skips the command.
    static thread_local bool closing = false;
    // The flag is per thread, so it stops only the nested close made by this thread's own send.
    if (Protocol.bSessionOpen == 1 && s_bMultiMeasurementConditionEnabled == 1 && !closing) {
        closing = true;
        char command[32];
        // Builds "V154=0" followed by a carriage return.
        std::snprintf(command, sizeof command, "V%i=%i\r", 154, 0);
        Protocol.SendCommand(command);
        closing = false;
        if (hSocket < 0)
            return 1; // the link went down under that command and is closed already
    }
    // A peer that has already gone gives ENOTCONN, which is no reason for a message.
    if (::shutdown(hSocket, SHUT_RDWR) != 0 && errno != ENOTCONN)
        ReportTcpError("shutdown failed", errno);
    if (::close(hSocket) != 0)
        ReportTcpError("closing socket failed", errno);
    hSocket = kandrel::kInvalidFd;
    // Reached by the nested close as well, so the early return above does not leave the MQTT link
    // open.
    kandrel::CloseMqttLink(*this);
    return 1;
}
