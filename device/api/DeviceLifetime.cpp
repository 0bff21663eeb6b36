// The device object's lifetime: construction with its buffers shared with the link, destruction, and the
// protocol's return to the unconnected state.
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
static_assert(offsetof(CZudiruvOperations, s_pModel) == 0, "the device handle must read as the model text");
#pragma GCC diagnostic pop

namespace {

template <typename T>
void Zero(std::vector<T>& buffer)
{
    std::fill(buffer.begin(), buffer.end(), T{});
}

// Points the link at the device settings it reads and writes, tells it what closing the socket
// means to this device, and sends the debug texts of the lower layers to the global instance.
void ShareFieldsWithLink(CZudiruvOperations& d)
{
    CInstrumentProtocol::SharedFields& s = d.Protocol.Shared;
    s.RxText = d.s_RxBuffer;
    s.Cancel = &d.s_bCancel;
    s.ReturnCode = &d.nReturnCode;
    s.IntegrationTime = &d.s_nIntTime;
    s.CfOption = &d.s_nCFOption;
    s.LogCommands = &d.s_bLogCommands;
    s.LogFolder = d.s_pZudiruvPath;
    s.EnableEvents = &d.s_nEnableEvents;
    s.SocketSwitch = &d.s_nEnableSocket;
    d.Protocol.CloseSocketLink = [](CInstrumentProtocol& p) { p.Owner->CloseTcpConnection(); };
    kandrel::InstallDebugSink(
        {[] { return GlobalDeviceInstance && GlobalDeviceInstance->Protocol.DebugMessageHandler; },
         [](const char* text) { DebugMessage(text); }});
}

} // namespace

CZudiruvOperations::CZudiruvOperations(std::shared_ptr<DeviceConnectionInfo> connection)
{
    CInstrumentProtocol& p = Protocol;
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
    s_ZudiruvData.Slope_Factor = 1.0;
    // Version the FTDI driver library reported when it was loaded; 0 without a driver.
    p.nUsbLibraryVersion = kandrel::FtdiLibraryVersion();

    ConnectionInfo = std::move(connection);
    if (ConnectionInfo && ConnectionInfo->nType == DeviceConnectionInfo::kUsb) {
        p.hFtdi = ConnectionInfo->hFtdi;
        p.nUsbDeviceIndex = ConnectionInfo->nUsbIndex;
        p.nPortNumber = 0;
    }
    p.ChooseTransport();
}

CZudiruvOperations::~CZudiruvOperations()
{
    // Closes the serial descriptor or the USB device, whichever the link holds.
    Protocol.ClosePort();
    // The USB device of the entry was this object's to close: the entry no longer holds it open.
    if (ConnectionInfo && ConnectionInfo->nType == DeviceConnectionInfo::kUsb)
        ConnectionInfo->hFtdi = nullptr;
    ConnectionInfo.reset();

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

void CInstrumentProtocol::ResetState()
{
    if (CurrentTarget) {
        // With ordinary allocation the recorded dimensions are not needed to give the records back.
        kandrel::Release(MeasurementBuffers);
        bMeasurementHeap = false;
        CurrentTarget = nullptr;
    }

    nRoundsSinceCalibration = 0;
    nTablePosX = 0;
    nTablePosY = 0;
    nReplyLength = 0;
    bTableCommands = 0;
    nFirmwareVersion = 0;
    nModelCode = 50;
    nWritePauseMs = 0;
    HeaderValue = 0;
    nBlockCopyPos = 0;
    nLastStoredBlock = 0;
    bTextCollect = 0;
    bTextComplete = 0;
    bDualExposure = 0;
    bBinaryMode = 0;
    bBlockComplete = 0;
    nDataBlockCount = 0;
    DataStart = 0;
    nActualBaudRate = 0;
    nPortNumber = 0;
    fCalibrationHint = 0.0;
    bCalibrationHintPending = 0;
    bSessionOpen = 0;
    BpChecksum = 0;
    BpFlags.fill(0);
    nCondCheck2 = 0;
    nCondCheck3 = 0;
    bInFrame = 0;
    nFrameCount = 0;
    FrameParser = FrameParserState{};
    WordCount = 0;
    UbFirstPixel = 0;
    UbEndPixel = 0;
    ExpectedBytes = 0;
    DecodeType = 0;
    UbFactor = 0.0f;

    std::memset(VersionLine, 0, sizeof VersionLine);
    FileBlockData.fill(0);
    BootInfoBlock.fill(0);
    std::memset(LastCalibrationTag, 0, sizeof LastCalibrationTag);
    SavedWhiteCounts.fill(0);
    BpCoefficients = {};
    BpNormalisation.fill(0.0);
    BpWork1.fill(0.0);
    BpWork2.fill(0.0);
    TxCrc.fill(0);
    RxCrc.fill(0);
    SendBuffer.fill(0);
    Zero(ReplyBuffer);
    Zero(ReplyBuffer2);

    bPortClosed = 1;
    bTransRefApplied = 1;
    nCalRIntTime = 1;
    nCalTIntTime = 1;
    CalRBW.fill(50000.0);
    CalRW.fill(1.0);
    CalTBW.fill(50000.0);
    CalTW.fill(1.0);
    RawDecoding = RawDecodingState{};
    hComPort = kandrel::kInvalidFd;

    if (Owner) {
        Owner->nReturnCode = 0;
        std::memset(Owner->s_pModel, 0, sizeof Owner->s_pModel);
        ResolveCapabilities();
        std::memset(Owner->s_pInstrumentVersion, 0, sizeof Owner->s_pInstrumentVersion);
    }
}

void CInstrumentProtocol::FreeBuffers()
{
    kandrel::Release(ReplyBuffer);
    kandrel::Release(ReplyBuffer2);
    kandrel::Release(TextBlock);
    kandrel::Release(DataBlock);
    kandrel::Release(AutoPosBuffer);
    kandrel::Release(FrameBuffer);
    kandrel::Release(PayloadBuffer);
    kandrel::Release(ReceiveLogBuffer);
    kandrel::Release(MeasurementBuffers);
    bMeasurementHeap = false;
    hHeap = false;
}
