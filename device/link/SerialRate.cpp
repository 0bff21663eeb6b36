// Kept apart from the termios code: the kernel's arbitrary-rate interface clashes with <termios.h>.
#include "link/Transports.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace kandrel {

bool SetArbitrarySerialRate(int fd, int baud)
{
    struct termios2 tio {};
    if (::ioctl(fd, TCGETS2, &tio) != 0)
        return false;
    tio.c_cflag &= ~CBAUD;
    tio.c_cflag |= BOTHER;
    tio.c_ispeed = static_cast<speed_t>(baud);
    tio.c_ospeed = static_cast<speed_t>(baud);
    return ::ioctl(fd, TCSETS2, &tio) == 0;
}

} // namespace kandrel
