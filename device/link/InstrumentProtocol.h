// Protocol state of one device object: link handles, receive and send buffers, block decoding,
// packet framing, calibration data and the per-target measurement buffers.
#pragma once

#include "colour/ArraySizes.h"
#include "kandrel/callbacks.h"
#include "kandrel/files.h"
#include "link/Capabilities.h"
#include "link/Transports.h"
#include "kandrel/records.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CZudiruvOperations;
namespace kandrel {
struct WavelengthScale;
}

namespace kandrel {

inline constexpr std::size_t kReplyBufferSize = 25000;
inline constexpr std::size_t kAutoPosBufferSize = 20689;
inline constexpr std::size_t kFileBlockSize = 5000;
inline constexpr std::size_t kBootInfoSize = 200;
inline constexpr std::size_t kSendBufferSize = 8000;
inline constexpr std::size_t kReceiveBlockSize = 4096;
inline constexpr std::size_t kBpWavelengths = 41;   // 380 to 780 nm
inline constexpr std::size_t kBpTerms = 7;
inline constexpr std::size_t kCrcRegisters = 256;

inline constexpr int kInvalidFd = -1;

// Fixed slot characters and constants of the descrambled ("SEA") block kind; the instrument
// side uses the same values.
inline constexpr std::uint8_t kSeaSlotChar1 = 'R';
inline constexpr std::uint8_t kSeaSlotChar2 = 'S';
inline constexpr std::uint16_t kSeaKeyMask1 = 0x5A3C;
inline constexpr std::uint16_t kSeaKeyMask2 = 0xC3A5;

template <typename T, std::size_t N>
constexpr std::array<T, N> Filled(T value)
{
    std::array<T, N> a{};
    a.fill(value);
    return a;
}

} // namespace kandrel

class CInstrumentProtocol {
public:
    // Byte-by-byte parser of reply frames in the reply wait.
    struct FrameParserState {
        std::uint8_t PrevByte = '\r';
        std::int32_t bHeader = 0;
        std::int32_t bInBody = 0;
        std::int32_t nTrailerCount = 0;
        std::int32_t bRepeatAck = 0;
        char Version = 0;
        char Sequence = 0;
        char SubSequence = 0;
        std::int32_t bSkipRepeat = 0; // bytes of an acknowledged repeat frame are dropped up to its EOT
    };

    // The slot characters and keys of the last "SEA" line, and the fixed values the
    // descrambling combines them with.
    struct RawDecodingState {
        std::uint8_t Slot1 = 0;
        std::uint16_t Key1 = 0;
        std::uint8_t Slot2 = 0;
        std::uint16_t Key2 = 0;
        std::uint8_t Marker1 = kandrel::kSeaSlotChar1;
        std::uint8_t Marker2 = kandrel::kSeaSlotChar2;
        std::uint16_t Word1 = kandrel::kSeaKeyMask1;
        std::uint16_t Word2 = kandrel::kSeaKeyMask2;
    };

    // Returns the protocol to the unconnected state; settings, callbacks, heap buffers, the link
    // error counts and the USB identity stay.
    void ResetState();
    // Returns every heap buffer; only the owner's destruction uses it.
    void FreeBuffers();
    // Hands the numbered error to the sink its owner gave (the device stores, formats and offers
    // it along the client's handler chain); without a sink the text goes to stderr as it is.
    int ReportError(int number, const char* text, const char** parameters);
    // Where the link's errors go; whoever owns the link gives it before the link is used.
    std::function<int(int number, const char* text, const char** parameters)> ErrorSink;

    // ---- Spectral processing (device/control) ----
    // Raw counts of the owner's current record to spectrum and colour values; always 1.
    int CalculateAll();
    void SubtractDark();
    void BuildResamplingKernel();
    void ResamplePixelRatios(); // pixel-ratio route
    void ResampleCounts();      // wavelength-division route, followed by ComputeReflectance
    void ComputeReflectance();
    void CompensateStraylight();
    void CorrectSystematicErrors();
    void CalculateDensity();
    void CalculateDensity(ZudiruvData& record);
    void WriteAdcDebugFiles();
    // Forgets the wavelength cache and the kernel; session initialisation calls it.
    void ResetSpectralCache();
    // The owner's pixel/wavelength conversion with this protocol's model code and cache.
    kandrel::WavelengthScale Scale();
    // ---- Link primitives over the transport chosen when the link opened (link/LinkPrimitives.cpp,
    // link/SerialPort.cpp, link/UsbPort.cpp, link/SocketTransport.cpp) ----
    // Picks the transport table: the socket while the device's socket switch is on, else the USB
    // device while an index is set, else the COM port. Opening or closing a link and turning the
    // switch call it; bytes never ask again.
    void ChooseTransport();
    // The TCP socket carries the link (the old network firmware frames differently).
    bool OverSocket() const;
    int OpenPort(int port, int baud);
    int ClosePort();
    void PutChar(std::uint8_t c);
    void PutText(const char* text);
    void FlushSendBuffer(const std::uint8_t* bytes, int count);
    int ReadChar(int handle, std::uint8_t* byte, int* count);
    void PurgePort();
    // Takes one waiting byte from the current path without blocking; every poller reads here.
    bool ReadWaitingByte(std::uint8_t& byte);
    // Bytes waiting in the receive block, taking a block from the link when it is empty; -1 when
    // the link failed (it is marked lost).
    int FillReceiveBlock();
    // The idle tick of pollers: returns at once while bytes are waiting, else blocks on the link
    // until input comes, at least `ms` clock milliseconds and at most until the next due message
    // pump (which it runs), so an idle wait costs no processor time and cancel is seen in time.
    void WaitForInput(int ms);
    // The link went away under a read or write: nothing more is sent until the next open.
    void MarkLinkLost();

    // ---- The TCP socket of network instruments (link/SocketTransport.cpp) ----
    // Remembers the peer the next OpenSocket connects to (and that socket messages name).
    void SetSocketPeer(const std::string& ip, int port, bool addressSet);
    // False (reported) when the peer's address is no IPv4 address.
    bool SocketPeerValid();
    // Connects to the peer, bounded by 5 s; 1 when connected.
    int OpenSocket();
    int CheckSocket();
    // Waits at most 1 ms for data; 0 when nothing came or the socket is gone (the running command
    // is cancelled then).
    int SocketRead(char* buffer, int size, int* received);
    // The same without the wait.
    int SocketReceive(char* buffer, int size, int* received);
    int SocketWrite(const char* data, int count);
    // One byte through the client's read handler or the socket.
    void ReadSocketByte(char* buffer, int* count);
    // Shuts down and closes the descriptor; always 1.
    int CloseSocket();
    void ReportSocketError(const char* text, int code);

    // ---- Framed packets and file blocks (link/FrameWriter.cpp, link/FrameParser.cpp,
    // link/PacketExchange.cpp, link/FileBlocks.cpp) ----
    std::size_t CrcIndex() const;
    void BeginFrame(int link);
    void PutFramed(std::uint8_t b);
    void EndFrame(int link);
    int SendPacket(std::uint8_t command, std::uint8_t argument, std::uint32_t address, std::uint16_t length,
                   const std::uint8_t* data, int timeout);
    int ReceiveFrame();
    int CheckFrameCrc(const std::uint8_t* raw, std::uint8_t* payload, int rawLength, int link);
    int ReceivePacketReply(std::uint8_t command);
    int ParseFrameByte(std::uint8_t b);
    int RequestFileBlock(int block, int* blockCount, int* position, int* blockLength, std::uint8_t* data,
                         const char* deviceFile);
    int StoreFileBlock(const char* localPath, int block, int blockCount, int blockLength, const std::uint8_t* data);
    int SendFileBlock(int block, int blockCount, int position, int blockLength, const std::uint8_t* data,
                      const char* deviceFile);
    // ---- Boot manager and firmware (control/FirmwareUpdate.cpp) ----
    // 1 when the boot manager answered; sets nFirmwareVersion to its version.
    int QueryFirmwareVersion(int report);
    int EraseFlashSector(std::uint8_t code);
    // Writes a binary image or a HEX firmware file; 1 written, 0 failed.
    int WriteFirmware(const char* path, ZudiruvFileProgress progress);
    // One whole file in blocks, checked by digest afterwards (control/FileTransfer.cpp): 1 done,
    // 2 digests differ, 0 failed.
    int GetFile(CZudiruvOperations* device, char* devicePath, const char* localPath, ZudiruvFileProgress progress);
    int SendFile(CZudiruvOperations* device, const char* localPath, char* devicePath, ZudiruvFileProgress progress);

    // ---- Command exchange, key query and command log (link/CommandExchange.cpp,
    // link/MessagePump.cpp, link/KeyQuery.cpp, link/CommandLog.cpp) ----
    int SendString(const char* text);
    int WaitFor(int seconds, int keepWaiting);
    int SendAndWait(const char* text, int report, int seconds, int keepWaiting);
    int SendCommand(const char* text);
    // Stores the code of the last command where the device keeps it.
    void SetReturnCode(int code);
    // Reply time-out in seconds that SendCommand gives `text`.
    int CommandTimeout(const char* text) const;
    void DoEvents();
    int QueryKey();
    int GetKey();
    void WriteDebugLog(const char* sent);
    void WriteReceiveLog(const char* received);

    // ---- Measurement data reception, decoding and buffers (device/control) ----
    // One received byte at most per call; the line code of the reception.
    int ReceiveDataBlock(int binary);
    // The byte-level half of ReceiveDataBlock: takes one received byte.
    int AcceptReceivedByte(std::uint8_t byte, int binary);
    // The QueryMeasure step after a line code: starts or completes blocks and decodes them.
    int ActOnLineCode(int code);
    int QueryMeasure();
    int WaitMeasurement();
    int GetRawValue(int type, int index, std::uint32_t* value);
    int DecodeRawBlock(int type);
    int DecodeDualExposureBlock(int type);
    int AllocMeasurementBuffers(const ZudiruvTarget* target);
    int FreeMeasurementBuffers(int entries, int repeats);
    // ---- Calibration and table motion (device/control) ----
    int Saveref();
    int moveabsxy(int x, int y);
    int moverelxy(int dx, int dy);
    // ---- Identification and measurement conditions (device/control) ----
    // Firmware version (> 0), 0 when nothing usable answered, -1 for "ERROR 1".
    int IdentifyModel();
    // Reads the owner's model text, nFirmwareVersion and nModelCode once into Caps; every change
    // of one of them calls it, and everything else reads Caps.
    void ResolveCapabilities();
    // 1 when "GIV" filled UnitVersions, 0 for other models or a failed query.
    int ReadInstrumentVersions();
    int SetMeasurementCondition();
    int ApplyMeasurementCondition();
    // Puts the owner's current record on condition 0 to 2 of its multi-condition data.
    int LoadConditionData(int condition);
    int AdjustApertureToPatchSize(ZudiruvTarget* target);
    // ---- Line and target measuring (device/control) ----
    // 1 when the line was measured, 0 on failure or cancel.
    int MeasureLineNox(ZudiruvTarget* target, int line);
    int MeasureLineVq(ZudiruvTarget* target, int line);
    // The target's current line on an XY table, and the whole current page.
    int MeasureTableLine(ZudiruvTarget* target);
    int MeasureTableTarget(ZudiruvTarget* target);

    ZudiruvTarget* CurrentTarget = nullptr;

    std::int32_t nRoundsSinceCalibration = 0;
    std::int32_t nTablePosX = 0;
    std::int32_t nTablePosY = 0;
    std::int32_t nCalPosX = 0;       // transmission reference position of step-mode runs
    std::int32_t nCalPosY = 0;
    std::int32_t nLineOffset = 0;    // edge-correction offsets of the column scan
    std::int32_t nLinePosition = 0;
    std::int32_t nSecondOffset = 0;

    std::vector<char> ReplyBuffer;   // reply being received
    std::vector<char> ReplyBuffer2;  // every received character; s_RxBuffer is copied from it
    std::int32_t nReplyLength = 0;
    std::int32_t nFirmwareVersion = 200;
    std::int32_t nModelCode = 50;
    std::int32_t bTableCommands = 0;
    kandrel::Capabilities Caps;
    char VersionLine[500] = {};
    std::int32_t nWritePauseMs = 0;
    std::int32_t bPortClosed = 1;
    std::int32_t HeaderValue = 0;
    std::int32_t nBlockCopyPos = 0;
    std::int32_t nLastStoredBlock = 0;
    std::int32_t bTextCollect = 0;
    std::int32_t bTextComplete = 0;
    std::int32_t bDualExposure = 0;
    std::vector<char> TextBlock;
    std::int32_t bBinaryMode = 0;
    std::int32_t bBlockComplete = 0;
    std::vector<std::uint8_t> DataBlock;
    std::int32_t nDataBlockCount = 0;
    std::int32_t DataStart = 0;
    std::int32_t nPendingApIndex = -1;
    std::vector<std::uint8_t> AutoPosBuffer;
    std::array<std::uint8_t, kandrel::kFileBlockSize> FileBlockData{};
    std::int32_t bCrcPending = 0;
    std::int32_t nActualBaudRate = 0;

    ZudiruvErrorHandler ErrorHandler = nullptr;
    ZudiruvDoEventsHandler DoEventsHandler = nullptr;
    ZudiruvDebugMessageHandler DebugMessageHandler = nullptr;
    ZudiruvWarningBoxHandler WarningBoxHandler = nullptr;
    void* WarningBoxUserValue = nullptr;

    std::int32_t nPortNumber = 0;
    std::array<std::uint8_t, kandrel::kBootInfoSize> BootInfoBlock{};
    std::int32_t nResendCount = 0;
    std::int32_t nReceiveErrorCount = 0;
    double fCalibrationHint = 0.0;
    std::int32_t bCalibratingInRun = 0;
    std::int32_t bQuietOpen = 0;
    std::int32_t bSessionOpen = 0;
    std::int32_t bCalibrationHintPending = 0;
    char LastCalibrationTag[50] = {};
    std::uint32_t nUsbLibraryVersion = 0;
    std::array<std::uint32_t, kandrel::kPixelCount> SavedWhiteCounts{};

    std::int32_t BpChecksum = 0;
    std::array<std::array<double, kandrel::kBpTerms>, kandrel::kBpWavelengths> BpCoefficients{};
    std::array<double, kandrel::kBpWavelengths> BpNormalisation{};
    std::array<double, kandrel::kWavelengthSlots> BpWork1{};
    std::array<double, kandrel::kWavelengthSlots> BpWork2{};
    std::array<std::int32_t, 3> BpFlags{};

    RawDecodingState RawDecoding;
    std::uint8_t nLastRxSequence = 0;
    std::int32_t nLineState = 0;
    std::int32_t bTransRefApplied = 1;

    // The device's section of the calibration-data file.
    std::int32_t bCalSectionInitialized = 0;
    std::int32_t nCalRIntTime = 1;
    std::int32_t nCalTIntTime = 1;
    std::array<double, kandrel::kWavelengthSlots> CalRBW = kandrel::Filled<double, kandrel::kWavelengthSlots>(50000.0);
    std::array<double, kandrel::kWavelengthSlots> CalRW = kandrel::Filled<double, kandrel::kWavelengthSlots>(1.0);
    std::array<double, kandrel::kWavelengthSlots> CalTBW = kandrel::Filled<double, kandrel::kWavelengthSlots>(50000.0);
    std::array<double, kandrel::kWavelengthSlots> CalTW = kandrel::Filled<double, kandrel::kWavelengthSlots>(1.0);

    int hComPort = kandrel::kInvalidFd;
    std::int32_t nCondCheck2 = 0; // second and third value of the last "GCT=" reply
    std::int32_t nCondCheck3 = 0;
    void* hFtdi = nullptr;

    std::int16_t KernelHalfWidth = 0;
    std::array<std::array<std::int32_t, kandrel::kKernelTaps>, kandrel::kWavelengthSlots> KernelWeights{};
    std::array<std::int32_t, kandrel::kWavelengthSlots> KernelWeightSums{};
    std::uint8_t bKernelBuilt = 0;
    std::array<double, kandrel::kWavelengthSlots> LambdaCache = kandrel::Filled<double, kandrel::kWavelengthSlots>(-10000.0);

    std::array<std::uint16_t, kandrel::kCrcRegisters> TxCrc{}; // indexed by nPortNumber
    std::array<std::uint16_t, kandrel::kCrcRegisters> RxCrc{};
    std::uint8_t bInFrame = 0;
    std::vector<std::uint8_t> FrameBuffer;
    std::vector<std::uint8_t> PayloadBuffer;
    std::int32_t nFrameCount = 0;
    std::int32_t nPayloadLength = 0; // bytes CheckFrameCrc wrote to PayloadBuffer, ETX included
    FrameParserState FrameParser;
    std::uint8_t nTxSequence = 0;
    std::uint8_t nTxSubSequence = 0;
    std::int32_t nAppliedCondition = -1; // measurement condition last applied with "SMC=" on the instrument

    // Per-column measurement records of the current target: [column][x repeat][y repeat].
    std::int32_t nMeasColumns = 0;
    std::int32_t nMeasRepeatX = 0;
    std::int32_t nMeasRepeatY = 0;
    bool bMeasurementHeap = false;
    std::vector<std::vector<std::vector<ZudiruvData>>> MeasurementBuffers;

    std::uint16_t WordCount = 0;
    std::uint16_t UbFirstPixel = 0;
    std::uint16_t UbEndPixel = 0;
    std::int32_t ExpectedBytes = 0;
    std::int32_t DecodeType = 0;
    float UbFactor = 0.0f;
    std::map<std::int32_t, std::int32_t> UnitVersions; // unit number -> firmware version
    std::vector<char> ReceiveLogBuffer;
    bool hHeap = false; // the buffers above were set up at construction
    std::int32_t nUsbDeviceIndex = -1;
    std::int32_t nPumpCount = 0;
    std::int32_t bBufferedOutput = 0;
    std::array<std::uint8_t, kandrel::kSendBufferSize> SendBuffer{};
    std::int32_t nSendCount = 0;
    // Bytes taken from the link in blocks; pollers parse them from here one by one.
    std::array<std::uint8_t, kandrel::kReceiveBlockSize> ReceiveBlock{};
    int nReceiveBegin = 0;
    int nReceiveEnd = 0;
    std::int64_t nNextIdlePumpMs = 0; // clock time of the next message pump of an idle wait
    int nUsbReadTimeoutMs = -1;       // read time-out the USB device has now (-1: unknown)
    // The unit's own straylight file that was found missing and logged; the built-in matrix stands in
    // for it on every later reading without a further report.
    std::string MissingStraylightFile;

    // The transport of the open link and the socket it may use; the link owns the socket.
    const kandrel::Transport* Link = &kandrel::kSerialTransport;
    int hSocket = kandrel::kInvalidFd;
    ZudiruvReadHandler ReadHandler = nullptr;   // the client's socket I/O, when it supplies its own
    ZudiruvWriteHandler WriteHandler = nullptr;
    std::string SocketHost;
    std::int32_t nSocketPort = 0;
    bool bSocketAddressSet = false;
    // What closing the socket link means to the session that owns it (a last command, other
    // links going down with it); without one the socket alone is closed.
    void (*CloseSocketLink)(CInstrumentProtocol&) = nullptr;

    // The device fields the link reads and writes: the device that owns this protocol points them
    // at its own settings once, at construction. The link knows them only as plain values.
    struct SharedFields {
        char* RxText = nullptr;                       // the reply as its readers see it (s_RxBuffer)
        std::int32_t* Cancel = nullptr;               // 0 none, 1 requested, 2 stop sent
        std::int32_t* ReturnCode = nullptr;           // code of the last command
        const std::int32_t* IntegrationTime = nullptr; // ms, sets the "S1" time-out
        const std::int32_t* CfOption = nullptr;        // how "CF=" replies end
        const std::int32_t* LogCommands = nullptr;
        const char* LogFolder = nullptr;              // the daily command log's folder
        const std::int32_t* EnableEvents = nullptr;    // > 0: the do-events handler is called
        const std::int32_t* SocketSwitch = nullptr;    // 1: the link runs over the socket
    };
    SharedFields Shared;
    int CancelState() const { return Shared.Cancel ? *Shared.Cancel : 0; }
    void SetCancel(int value)
    {
        if (Shared.Cancel)
            *Shared.Cancel = value;
    }
    // A wait that sees the client's cancel ends this long after it, whatever the instrument does: a
    // live instrument answers within it, a frozen one would hold the cancel for every time-out. Once
    // one wait has gone unanswered so, the later waits of the same cancel end at once: the sum of
    // a cancelled run's waits and retries stays bounded.
    static constexpr int kCancelGraceMs = 2000;
    class CancelGrace {
    public:
        explicit CancelGrace(CInstrumentProtocol& p);
        // True once the cancel has been pending for the grace within this wait.
        bool Over();

    private:
        CInstrumentProtocol& p_;
        std::int64_t seenMs_ = -1;
    };
    bool bCancelUnanswered = false; // a wait under the present cancel got no answer
    bool SocketSwitchOn() const { return Shared.SocketSwitch && *Shared.SocketSwitch == 1; }

    // The device that owns this protocol. Only layers above the link know its type.
    CZudiruvOperations* Owner = nullptr;
};
