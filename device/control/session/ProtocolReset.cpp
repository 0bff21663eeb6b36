// The protocol's return to the unconnected state, keeping its settings, callbacks and connection
// entry, and the release of its buffers.
#include "object/ZudiruvOperations.h"
#include "util/PrivateHeap.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Overwrites the elements but keeps the vector's size, so code that relies on the buffer's length
// can go on using it.
template <typename T>
void Zero(std::vector<T>& buffer)
{
    std::fill(buffer.begin(), buffer.end(), T{});
}

} // namespace

// NamedTarget is cleared first because CurrentTarget falls back to it: when both point to
// `target`, both end up null, and when only the current one does, the named target becomes current
// again. Only pointers are compared, nothing is deleted.
void CMeasuringProtocol::ForgetTarget(const ZudiruvTarget* target)
{
    if (NamedTarget == target)
        NamedTarget = nullptr;
    if (CurrentTarget == target)
        CurrentTarget = NamedTarget;
}

void CMeasuringProtocol::ResetState()
{
    // The measurement buffers are given back here only while a target is current; without one they
    // stay as they are.
    if (CurrentTarget) {
        // With ordinary allocation the recorded dimensions are not needed to give the records back.
        kandrel::Release(MeasurementBuffers);
        bMeasurementHeap = false;
        CurrentTarget = nullptr;
    }
    NamedTarget = nullptr;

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

    // These fields start from values other than zero: the port counts as closed, and the
    // calibration arrays get neutral fill values instead of zeros.
    bPortClosed = 1;
    bTransRefApplied = 1;
    nCalRIntTime = 1;
    nCalTIntTime = 1;
    CalRBW.fill(50000.0);
    CalRW.fill(1.0);
    CalTBW.fill(50000.0);
    CalTW.fill(1.0);
    RawDecoding = RawDecodingState{};
    // The handle is only overwritten, not closed, so an open port has to be closed before the
    // reset.
    hComPort = kandrel::kInvalidFd;

    if (Owner) {
        Owner->linkSettings.nReturnCode = 0;
        std::memset(Owner->identity.s_pModel, 0, sizeof Owner->identity.s_pModel);
        // Runs after the model code and the model name are reset, so it cannot pick up those of
        // the previous instrument.
        ResolveCapabilities();
        std::memset(Owner->identity.s_pInstrumentVersion, 0, sizeof Owner->identity.s_pInstrumentVersion);
    }
}

// Gives the storage itself back, unlike ResetState, which keeps the reply buffers at their size
// and clears their contents. The buffers need allocating again before the next exchange uses them.
void CMeasuringProtocol::FreeBuffers()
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
