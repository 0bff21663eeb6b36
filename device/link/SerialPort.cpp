// COM ports on POSIX termios. A read never blocks: the port is non-blocking with VMIN = VTIME = 0.
#include "link/Transports.h"

#include "link/InstrumentProtocol.h"
#include "util/Clock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace kandrel {
namespace {

constexpr int kErrorOpenPort = 0x1205;
constexpr int kErrorConfigure = 0x1206;
constexpr int kErrorTimeouts = 0x1207;

// Returns 0 for a rate without a termios constant, which makes ConfigureLine set it by
// SetArbitrarySerialRate instead.
speed_t StandardSpeed(int baud)
{
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return 0;
    }
}

bool ConfigureLine(int fd, int baud)
{
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return false;
    // Binary 8N1, no flow control in either direction, no character translation.
    tio.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
    tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    // CLOCAL ignores the modem status lines, so a cable without carrier detect works; CREAD
    // enables the receiver.
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    const speed_t speed = StandardSpeed(baud);
    if (speed != 0 && (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0))
        return false;
    if (::tcsetattr(fd, TCSANOW, &tio) != 0)
        return false;
    // A rate outside the table is set only after the line settings have been applied; until then
    // the port keeps its earlier speed.
    return speed != 0 || SetArbitrarySerialRate(fd, baud);
}

// Reads the settings back before changing them, so the line format set by ConfigureLine is kept,
// as are the descriptor flags already present.
bool SetReadReturnsAtOnce(int fd)
{
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return false;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &tio) != 0)
        return false;
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Errors stay silent while bQuietOpen is 1; the caller still sees the failure in the return value.
// The parameter list ends with a null pointer.
void Report(CInstrumentProtocol& p, int number, const char* text, const char* parameter = nullptr)
{
    if (p.bQuietOpen == 1)
        return;
    const char* parameters[] = {parameter, nullptr};
    p.ReportError(number, text, parameter ? parameters : nullptr);
}

} // namespace

// Port 3 is looked up in KANDREL_COM3 first; when that is unset or empty, the path is
// "/dev/ttyS2", as the device names count from 0.
std::string SerialDevicePath(int port)
{
    char text[64];
    std::snprintf(text, sizeof text, "KANDREL_COM%d", port);
    if (const char* path = std::getenv(text); path && *path)
        return path;
    std::snprintf(text, sizeof text, "/dev/ttyS%d", port - 1);
    return text;
}

int OpenSerialPort(CInstrumentProtocol& p, int port)
{
    const std::string path = SerialDevicePath(port);
    p.nWritePauseMs = 0;
    // O_NOCTTY keeps the port from becoming the controlling terminal of the process, and O_CLOEXEC
    // keeps programs it starts from inheriting the descriptor.
    p.hComPort = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    p.nPortNumber = port;
    // TIOCEXCL asks for exclusive use of the port. ENOTTY is tolerated, for a device that does not
    // know the request; any other error counts as a failed open.
    if (p.hComPort < 0 || (::ioctl(p.hComPort, TIOCEXCL) != 0 && errno != ENOTTY)) {
        Report(p, kErrorOpenPort, "Error: Unable to open Port %s.\n", path.c_str());
        if (p.hComPort >= 0)
            ::close(p.hComPort);
        p.hComPort = kInvalidFd;
        return 0;
    }
    if (!ConfigureLine(p.hComPort, p.nActualBaudRate)) {
        Report(p, kErrorConfigure, "Error: Unable to configure the serial Port.\n");
        return 0;
    }
    if (!SetReadReturnsAtOnce(p.hComPort)) {
        Report(p, kErrorTimeouts, "Error: Unable to set the timeout parameters.\n");
        return 0;
    }
    // DTR, then RTS; a port without modem lines (a pty) simply has none to raise.
    int line = TIOCM_DTR;
    ::ioctl(p.hComPort, TIOCMBIS, &line);
    // TIOCMBIS sets only the lines named, so DTR stays raised while RTS is added.
    line = TIOCM_RTS;
    ::ioctl(p.hComPort, TIOCMBIS, &line);
    return 1;
}

// The limit grows with the length: 100 bytes get 2,000 ms. A false result makes FlushSendBuffer
// mark the link as lost.
bool WriteSerial(CInstrumentProtocol& p, const std::uint8_t* bytes, int count)
{
    // Write time-out: 10 ms per byte plus 1 s.
    return WriteFully(p.hComPort, bytes, static_cast<std::size_t>(count), 10 * count + 1000, false);
}

// Discards both received bytes not yet read and written bytes not yet sent.
void PurgeSerial(CInstrumentProtocol& p)
{
    if (p.hComPort >= 0)
        ::tcflush(p.hComPort, TCIOFLUSH);
}

// The wait reports true for an open port whether or not input came, so WaitForInput does not sleep
// a second time. The last field lets ReadChar succeed with a count of 0 when nothing is waiting.
const Transport kSerialTransport = {
    WriteSerial,
    [](CInstrumentProtocol& p, std::uint8_t* bytes, int size) { return ReadWaiting(p.hComPort, bytes, size, false); },
    [](CInstrumentProtocol& p, int ms) { return p.hComPort >= 0 && (WaitReadable(p.hComPort, ms), true); },
    PurgeSerial,
    true,
};

int CloseSerial(CInstrumentProtocol& p)
{
    if (p.hComPort < 0)
        return 0;
    // After EINTR the descriptor counts as closed, since Linux has released it by then and a
    // second close could hit a number already reused.
    if (::close(p.hComPort) != 0 && errno != EINTR)
        return 0;
    p.hComPort = kInvalidFd;
    return 1;
}

} // namespace kandrel
