// The device object's lifetime: construction with its buffers shared with the link, and destruction.
#include "object/ZudiruvOperations.h"

#include "object/DebugMessage.h"
#include "object/DeviceConnectionInfo.h"
#include "object/ErrorReport.h"
#include "object/Library.h"
#include "control/MqttSession.h"
#include "link/FtdiLibrary.h"
#include "util/DebugSink.h"
#include "util/PrivateHeap.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include <unistd.h>

// The device handle is the object's address and clients read it as the model text.
static_assert(!std::is_polymorphic_v<CZudiruvOperations>);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(CZudiruvOperations, identity) == 0 && offsetof(DeviceIdentity, s_pModel) == 0,
              "the device handle must read as the model text");
#pragma GCC diagnostic pop

namespace {

// Points the link at the device settings it reads and writes, tells it what closing the socket
// means to this device, and sends the debug texts of the lower layers to the global instance.
void ShareFieldsWithLink(CZudiruvOperations& d)
{
    CInstrumentProtocol::SharedFields& s = d.Protocol.Shared;
    s.RxText = d.linkSettings.s_RxBuffer;
    s.Cancel = &d.run.s_bCancel;
    s.ReturnCode = &d.linkSettings.nReturnCode;
    s.IntegrationTime = &d.measuring.s_nIntTime;
    s.CfOption = &d.measuring.s_nCFOption;
    s.LogCommands = &d.linkSettings.s_bLogCommands;
    s.LogFolder = d.paths.s_pZudiruvPath;
    s.EnableEvents = &d.linkSettings.s_nEnableEvents;
    s.SocketSwitch = &d.linkSettings.s_nEnableSocket;
    d.Protocol.ErrorSink = [&d](int number, const char* text, const char** parameters) {
        return kandrel::ReportDeviceError(d, number, text, parameters);
    };
    d.handlers.ConditionSwitch = [](CZudiruvOperations& device, ZudiruvTarget* target, int condition) {
        return device.SwitchToMeasurementCondition(target, condition);
    };
    d.Protocol.CloseSocketLink = [](CInstrumentProtocol& p) { static_cast<CMeasuringProtocol&>(p).Owner->CloseTcpConnection(); };
    kandrel::InstallDebugSink(
        {[] { return GlobalDeviceInstance && GlobalDeviceInstance->Protocol.DebugMessageHandler; },
         [](const char* text) { DebugMessage(text); }});
}

} // namespace

CZudiruvOperations::CZudiruvOperations(std::shared_ptr<DeviceConnectionInfo> connection)
{
    CMeasuringProtocol& p = Protocol;
    p.Owner = this;
    ShareFieldsWithLink(*this);

    p.hHeap = !kandrel::PrivateHeapFailsForTests();
    if (!p.hHeap)
        kandrel::Report(p, kandrel::err::NoMemory);
    const auto allocate = [&p](auto& buffer, std::size_t size) {
        if (!p.hHeap || !kandrel::AllocateZeroed(buffer, size))
            kandrel::Report(p, kandrel::err::NoMemory);
    };
    allocate(p.AutoPosBuffer, kandrel::kAutoPosBufferSize);
    allocate(p.ReplyBuffer, kandrel::kReplyBufferSize);
    allocate(p.ReplyBuffer2, kandrel::kReplyBufferSize);
    allocate(p.TextBlock, kandrel::kReplyBufferSize);
    allocate(p.DataBlock, kandrel::kReplyBufferSize);
    allocate(p.FrameBuffer, kandrel::kReplyBufferSize);
    allocate(p.PayloadBuffer, kandrel::kReplyBufferSize);
    allocate(p.ReceiveLogBuffer, kandrel::kReplyBufferSize);

    p.CurrentTarget = nullptr;
    p.ResetState();

    // The reset leaves an unconnected firmware version of 0; a new object reports 200.
    p.nFirmwareVersion = 200;
    p.ResolveCapabilities();
    // The current record starts zeroed, white-standard table included; only the slope factor
    // has a default of its own.
    measuring.s_ZudiruvData.Slope_Factor = 1.0;
    // Version the FTDI driver library reported when it was loaded; 0 without a driver.
    p.nUsbLibraryVersion = kandrel::FtdiLibraryVersion();

    linkSettings.ConnectionInfo = std::move(connection);
    if (linkSettings.ConnectionInfo && linkSettings.ConnectionInfo->nType == DeviceConnectionInfo::kUsb) {
        p.hFtdi = linkSettings.ConnectionInfo->hFtdi;
        p.nUsbDeviceIndex = linkSettings.ConnectionInfo->nUsbIndex;
        p.nPortNumber = 0;
    }
    p.ChooseTransport();
}

void CZudiruvOperations::LetClientGo()
{
    Protocol.ErrorHandler = nullptr;
    Protocol.DoEventsHandler = nullptr;
    Protocol.DebugMessageHandler = nullptr;
    Protocol.WarningBoxHandler = nullptr;
    Protocol.WarningBoxUserValue = nullptr;
    Protocol.ReadHandler = nullptr;
    Protocol.WriteHandler = nullptr;
    handlers.Progressor = nullptr;
    run.s_bCancel = 1;
}

CZudiruvOperations::~CZudiruvOperations()
{
    // Closes the serial descriptor or the USB device, whichever the link holds.
    Protocol.ClosePort();
    // The USB device of the entry was this object's to close: the entry no longer holds it open.
    if (linkSettings.ConnectionInfo && linkSettings.ConnectionInfo->nType == DeviceConnectionInfo::kUsb)
        linkSettings.ConnectionInfo->hFtdi = nullptr;
    linkSettings.ConnectionInfo.reset();

    kandrel::CloseMqttLink(*this);
    // A socket left open by a caller that did not close the TCP link first is not leaked either.
    if (Protocol.hSocket != kandrel::kInvalidFd) {
        ::close(Protocol.hSocket);
        Protocol.hSocket = kandrel::kInvalidFd;
    }

    Protocol.ResetState();
    Protocol.FreeBuffers();
    Protocol.UnitVersions.clear();
}
