// The link to one instrument: handles and transports, receive and send buffers, frame parser,
// CRC and packet framing, the command exchange and file blocks. It knows bytes and commands, not
// the device that owns it: errors leave through the sink its owner gives, and the calibration,
// spectral and measuring work is the owner's (object/MeasuringProtocol.h, done in control).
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
#include <string>
#include <vector>

namespace kandrel {

inline constexpr std::size_t kReplyBufferSize = 25000;
inline constexpr std::size_t kAutoPosBufferSize = 20689;
inline constexpr std::size_t kFileBlockSize = 5000;
inline constexpr std::size_t kBootInfoSize = 200;
inline constexpr std::size_t kSendBufferSize = 8000;
inline constexpr std::size_t kReceiveBlockSize = 4096;
inline constexpr std::size_t kCrcRegisters = 256;

inline constexpr int kInvalidFd = -1;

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

    // Hands the numbered error to the sink its owner gave (the device stores, formats and offers
    // it along the client's handler chain); without a sink the text goes to stderr as it is.
    int ReportError(int number, const char* text, const char** parameters);
    // Where the link's errors go; whoever owns the link gives it before the link is used.
    std::function<int(int number, const char* text, const char** parameters)> ErrorSink;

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
    // The reception half of a purge: what was received so far is forgotten, while what the link
    // still holds stays for the next reader.
    void ForgetReceived();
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


    std::int32_t nTablePosX = 0;
    std::int32_t nTablePosY = 0;

    std::vector<char> ReplyBuffer;   // reply being received
    std::vector<char> ReplyBuffer2;  // every received character; s_RxBuffer is copied from it
    std::int32_t nReplyLength = 0;
    std::int32_t nFirmwareVersion = 200;
    std::int32_t nModelCode = 50;
    std::int32_t bTableCommands = 0;
    kandrel::Capabilities Caps;
    std::int32_t nWritePauseMs = 0;
    std::int32_t bPortClosed = 1;
    std::int32_t nLastStoredBlock = 0;
    std::int32_t bTextCollect = 0;
    std::int32_t bTextComplete = 0;
    std::int32_t bBinaryMode = 0;
    std::int32_t bBlockComplete = 0;
    std::vector<std::uint8_t> DataBlock;
    std::int32_t nDataBlockCount = 0;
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
    std::int32_t bQuietOpen = 0;
    std::int32_t bSessionOpen = 0;
    std::uint32_t nUsbLibraryVersion = 0;


    std::uint8_t nLastRxSequence = 0;


    int hComPort = kandrel::kInvalidFd;
    void* hFtdi = nullptr;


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
};
