// Closing the TCP connection of a device object.
//
// The TCP transport (orderly shutdown, multi-condition switch-off, MQTT tear-down) replaces this
// body. Until then closing the socket descriptor is everything there is to close.
#include "api/ZudiruvOperations.h"

#include <unistd.h>

int CZudiruvOperations::CloseTcpConnection()
{
    if (hSocket != kandrel::kInvalidFd) {
        ::close(hSocket);
        hSocket = kandrel::kInvalidFd;
    }
    bMqttConnected = 0;
    return 1;
}
