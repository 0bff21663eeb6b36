// The device's TCP connection: the link owns the socket; the device names the peer from its
// connection entry and adds what closing means to a session (the last "V154=0" and the MQTT link).
#include "object/DebugMessage.h"
#include "object/DeviceConnectionInfo.h"
#include "object/ZudiruvOperations.h"
#include "control/MqttSession.h"

#include <cstdio>

namespace {

bool HasTcpAddress(const CZudiruvOperations& d)
{
    return d.linkSettings.ConnectionInfo && d.linkSettings.ConnectionInfo->nType == DeviceConnectionInfo::kTcp;
}

// Hands the entry's address to the link for its connect and its messages.
void NamePeer(CZudiruvOperations& d)
{
    if (HasTcpAddress(d))
        d.Protocol.SetSocketPeer(d.linkSettings.ConnectionInfo->IpAddress, d.linkSettings.ConnectionInfo->nPort, true);
    else
        d.Protocol.SetSocketPeer({}, 0, false);
}

} // namespace

void CZudiruvOperations::ReportTcpError(const char* text, int code)
{
    NamePeer(*this);
    Protocol.ReportSocketError(text, code);
}

int CZudiruvOperations::OpenTcpConnection()
{
    if (!HasTcpAddress(*this)) {
        DebugMessage_d("Instrument IP address/port are not set", this);
        return 0;
    }
    NamePeer(*this);
    if (!Protocol.SocketPeerValid())
        return 0;
    if (Protocol.hSocket >= 0)
        CloseTcpConnection();
    return Protocol.OpenSocket();
}

int CZudiruvOperations::CheckTcpConnection()
{
    return Protocol.CheckSocket();
}

int CZudiruvOperations::TcpSocketRead(char* buffer, int size, int* received)
{
    return Protocol.SocketRead(buffer, size, received);
}

void CZudiruvOperations::ReadSocketByte(char* buffer, int* count)
{
    Protocol.ReadSocketByte(buffer, count);
}

int CZudiruvOperations::TcpSocketWrite(const char* data, int count)
{
    return Protocol.SocketWrite(data, count);
}

int CZudiruvOperations::CloseTcpConnection()
{
    if (Protocol.hSocket < 0)
        return 1;
    // A send failing inside the command below closes the link again; that inner close skips the command.
    static thread_local bool closing = false;
    if (Protocol.bSessionOpen == 1 && conditions.s_bMultiMeasurementConditionEnabled == 1 && !closing) {
        closing = true;
        char command[32];
        std::snprintf(command, sizeof command, "V%i=%i\r", 154, 0);
        Protocol.SendCommand(command);
        closing = false;
        if (Protocol.hSocket < 0)
            return 1; // the link went down under that command and is closed already
    }
    Protocol.CloseSocket();
    kandrel::CloseMqttLink(*this);
    return 1;
}
