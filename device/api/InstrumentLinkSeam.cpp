// Closing the instrument link of a device object.
//
// The instrument session close (multi-condition switch-off, port close through the serial and USB
// transport) replaces this body once those exist. Until then the only port an object can hold
// open is a serial descriptor, so that is all this closes before the protocol reset.
#include "api/ZudiruvOperations.h"

#include <unistd.h>

int CZudiruvOperations::CloseInstrumentLink()
{
    if (Protocol.hComPort != kandrel::kInvalidFd)
        ::close(Protocol.hComPort);
    Protocol.ResetState();
    return 1;
}
