// Closing the instrument link of a device object.
//
// The instrument session close (multi-condition switch-off before the port closes) replaces this
// body once it exists; until then the link's port is closed and the protocol reset.
#include "api/ZudiruvOperations.h"

int CZudiruvOperations::CloseInstrumentLink()
{
    Protocol.ClosePort();
    Protocol.ResetState();
    return 1;
}
