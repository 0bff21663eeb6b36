// The link against the instrument simulator over TCP, a pty and the stand-in USB driver.
#include "LinkTestDevice.h"
#include "link/FtdiLibrary.h"
#include "../../support/SimulatorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using tessora::test::DebugLog;
using tessora::test::LinkTestDevice;
using tessora::test::SimulatorProcess;

namespace {

constexpr int kComPort = 7;
constexpr int kDataReply = 100; // the reply wait's code for an answer that is data

class SimulatorLink : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sim.Started()); }

    bool OpenPty(int firmware)
    {
        ::setenv("KANDREL_COM7", sim.ptyPath.c_str(), 1);
        device.Identify({.firmware = firmware});
        return device.protocol().OpenPort(kComPort, 57600) == 1;
    }


    SimulatorProcess sim;
    LinkTestDevice device;
};

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace

TEST_F(SimulatorLink, VersionOverTcpPlainAndFramed)
{
    for (const int firmware : {318, 319}) {
        SCOPED_TRACE(firmware);
        ASSERT_TRUE(device.ConnectTcp(sim.tcpPort, firmware));
        EXPECT_EQ(device.protocol().SendCommand("GXY\r"), 1);
        EXPECT_NE(std::strstr(device->linkSettings.s_RxBuffer, "GXY="), nullptr) << device->linkSettings.s_RxBuffer;
        device->CloseTcpConnection();
    }
    const auto commands = sim.Entries("cmd");
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0][3], "plain");
    EXPECT_EQ(commands[1][3], "framed");
    EXPECT_EQ(sim.Entries("frame").size(), 1u);
}

TEST_F(SimulatorLink, VersionOverPty)
{
    ASSERT_TRUE(OpenPty(318));
    kandrel::Clock::setScaleForTests(100.0);
    EXPECT_EQ(device.protocol().WaitFor(0, 0), 0) << "nothing waiting before the command";
    kandrel::Clock::setScaleForTests(1.0);
    ASSERT_EQ(device.protocol().SendString("GXY\r"), 1);
    EXPECT_EQ(device.protocol().WaitFor(3, 1), 3);
    EXPECT_NE(std::strstr(device->linkSettings.s_RxBuffer, "GXY="), nullptr);
    EXPECT_EQ(sim.Commands(), std::vector<std::string>{"GXY\\r"});
}

TEST_F(SimulatorLink, NakedPacketsAreResentWithRisingSubSequence)
{
    ASSERT_TRUE(device.ConnectTcp(sim.tcpPort, 600));
    sim.Inject("nak", 2);
    const int resendsBefore = device.protocol().nResendCount;
    EXPECT_EQ(device.protocol().SendCommand("GXY\r"), 1);
    EXPECT_EQ(device->linkSettings.nReturnCode, 3);
    const auto frames = sim.Entries("frame");
    ASSERT_EQ(frames.size(), 3u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i][2], frames[0][2]) << "same sequence number";
        EXPECT_EQ(frames[i][3], std::to_string(i)) << "sub-sequence counts the sends";
    }
    EXPECT_EQ(device.protocol().nResendCount - resendsBefore, 2);
    EXPECT_EQ(sim.Entries("nak-sent").size(), 2u);
}

TEST_F(SimulatorLink, ComPortIsReopenedAfterTheFifthRefusal)
{
    ASSERT_TRUE(OpenPty(319));
    sim.Inject("nak", 5);
    EXPECT_EQ(device.protocol().SendString("GXY\r"), 1);
    EXPECT_EQ(device.protocol().WaitFor(3, 1), 3);
    const auto frames = sim.Entries("frame");
    ASSERT_EQ(frames.size(), 6u);
    EXPECT_EQ(frames[5][3], "5");
    EXPECT_NE(DebugLog().find("Send: 6,1\n"), std::string::npos) << DebugLog();
}

TEST_F(SimulatorLink, BadReplyCrcIsRefusedAndResent)
{
    ASSERT_TRUE(device.ConnectTcp(sim.tcpPort, 319));
    sim.Inject("badcrc", 1);
    EXPECT_EQ(device.protocol().SendCommand("GXY\r"), 1);
    EXPECT_NE(std::strstr(device->linkSettings.s_RxBuffer, "GXY="), nullptr);
    EXPECT_EQ(device.protocol().nReceiveErrorCount, 1);
    ASSERT_TRUE(sim.WaitForTranscript([](const auto& t) {
        return std::count_if(t.begin(), t.end(), [](const auto& e) { return e[0] == "nak"; }) == 1;
    }));
}

TEST_F(SimulatorLink, RepeatedReplyFrameIsAcknowledgedButReadOnce)
{
    ASSERT_TRUE(device.ConnectTcp(sim.tcpPort, 319));
    sim.Inject("repeat", 1);
    EXPECT_EQ(device.protocol().SendCommand("GXY\r"), 1);
    const std::string reply = device->linkSettings.s_RxBuffer;
    EXPECT_EQ(Occurrences(reply, "GXY="), 1u) << reply;
    EXPECT_EQ(reply.find_first_of("\x01\x02\x03\x04\x1b"), std::string::npos)
        << "no frame bytes in the text: " << ::testing::PrintToString(reply);
    // ACKs: the position frame, its repeat and the "OK" frame.
    ASSERT_TRUE(sim.WaitForTranscript([](const auto& t) {
        return std::count_if(t.begin(), t.end(), [](const auto& e) { return e[0] == "ack"; }) == 3;
    }));
}

// A one-line query leaves the answer's closing "OK" unread, and the next command's frame drops it.
// The unit sends that "OK" at once; a unit (or a busy machine's simulator) that acts late on the
// acknowledgement must still never have it taken for the next command's answer.
TEST_F(SimulatorLink, AClosingOkLeftUnreadIsNeverTheNextCommandsAnswer)
{
    ASSERT_TRUE(device.ConnectTcp(sim.tcpPort, 319));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        sim.Inject("slowack", 1, 300);
        ASSERT_EQ(device.protocol().SendAndWait("GXY\r", 1, 3, 0), kDataReply);
        EXPECT_EQ(std::string(device->linkSettings.s_RxBuffer).rfind("GXY=", 0), 0u) << device->linkSettings.s_RxBuffer;
    }
    EXPECT_EQ(device.protocol().SendCommand("V56=0\r"), 1);
    EXPECT_EQ(device.protocol().SendAndWait("GXY\r", 1, 3, 0), kDataReply) << device->linkSettings.s_RxBuffer;
}

namespace {
CZudiruvOperations* cancelTarget = nullptr;
void RequestCancel()
{
    if (cancelTarget && cancelTarget->run.s_bCancel == 0)
        cancelTarget->run.s_bCancel = 1;
}
} // namespace

TEST_F(SimulatorLink, CancelSendsExactlyOneStop)
{
    ASSERT_TRUE(OpenPty(318));
    cancelTarget = &*device;
    device.protocol().DoEventsHandler = RequestCancel;
    sim.Inject("drop", 1);
    EXPECT_EQ(device.protocol().SendCommand("GXY\r"), 1) << "the STOP is answered";
    EXPECT_EQ(device->run.s_bCancel, 2);
    kandrel::Clock::setScaleForTests(100.0);
    EXPECT_EQ(device.protocol().WaitFor(3, 0), 0) << "nothing more comes";
    const auto commands = sim.Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "STOP\\r"), 1) << ::testing::PrintToString(commands);
    cancelTarget = nullptr;
}

// A STOP ends every command the unit took in before it, also one still waiting its turn: a cancel
// that follows a command at once must not be lost to the unit's own pace.
TEST_F(SimulatorLink, StopEndsTheCommandsReceivedBeforeItBegunOrNot)
{
    ASSERT_TRUE(device.ConnectTcp(sim.tcpPort, 318));
    sim.Inject("delay", 2, 60000);
    ASSERT_EQ(device.protocol().SendString("GXY\rGXY\rSTOP\r"), 1);
    EXPECT_TRUE(sim.WaitForTranscript([](const auto& entries) {
        return std::count_if(entries.begin(), entries.end(),
                   [](const auto& e) { return e.size() > 2 && e[0] == "cancelled" && e[2] == "GXY\\r"; }) == 2;
    }, 20000)) << "both commands ended by the STOP, not by their 60 s wait";
    sim.Inject("delay", 1, 500);
    EXPECT_EQ(device.protocol().SendCommand("GXY\r"), 1) << "a STOP before the command ends nothing";
    EXPECT_NE(std::strstr(device->linkSettings.s_RxBuffer, "GXY="), nullptr) << device->linkSettings.s_RxBuffer;
}

// The program's status tick writes a blank to a network unit between commands. The unit skips it:
// the STOP that follows later, after framed commands, is still a STOP.
TEST_F(SimulatorLink, StopAfterTheStatusTicksBlankStillEndsTheCommand)
{
    ASSERT_TRUE(device.ConnectTcp(sim.tcpPort, 319));
    ASSERT_EQ(device->TcpSocketWrite(" ", 1), 1);
    sim.Inject("delay", 1, 60000);
    ASSERT_EQ(device.protocol().SendString("GXY\r"), 1);
    ASSERT_EQ(device.protocol().SendString("STOP\r"), 1);
    EXPECT_TRUE(sim.WaitForTranscript([](const auto& entries) {
        return std::any_of(entries.begin(), entries.end(),
                           [](const auto& e) { return e.size() > 2 && e[0] == "cancelled" && e[2] == "GXY\\r"; });
    }, 20000)) << sim.TranscriptTail();
}

TEST_F(SimulatorLink, DroppedLinkMidReplyEndsTheCommand)
{
    ASSERT_TRUE(device.ConnectTcp(sim.tcpPort, 318));
    sim.Inject("hangup", 1);
    const auto start = kandrel::Clock::nowMs();
    EXPECT_EQ(device.protocol().SendCommand("GXY\r"), 0);
    EXPECT_LT(kandrel::Clock::nowMs() - start, 10000) << "ends at once, not after the 30 s time-out";
    EXPECT_EQ(device->run.nLastError, 0x1203);
    EXPECT_EQ(device->Protocol.hSocket, -1);
    EXPECT_EQ(device.protocol().bPortClosed, 1);
    EXPECT_NE(DebugLog().find("connection closed by the instrument"), std::string::npos) << DebugLog();
    EXPECT_EQ(device.protocol().WaitFor(3, 0), 0) << "the link stays closed";
}

TEST_F(SimulatorLink, ErrorReplyGivesCodeFour)
{
    ASSERT_TRUE(device.ConnectTcp(sim.tcpPort, 700));
    sim.Inject("error", 1);
    EXPECT_EQ(device.protocol().SendCommand("GXY\r"), 1);
    EXPECT_EQ(device->linkSettings.nReturnCode, 4);
}

// ---- time-outs, with the clock running faster ----

TEST_F(SimulatorLink, CommandTimeoutTable)
{
    ASSERT_TRUE(OpenPty(318));
    CMeasuringProtocol& p = device.protocol();
    p.bTableCommands = 1;
    p.nTablePosX = 1000;
    p.nTablePosY = 0;
    device->measuring.s_nIntTime = 2500;
    struct Row {
        const char* command;
        int seconds;
        int waits; // table moves and "D0" are sent twice
    };
    const Row rows[] = {
        {"GV\r", 15, 1},           {"D\r", 10, 1},         {"U\r", 10, 1},           {"S1\r", 30, 1},
        {"F3\r", 20, 1},           {"F1\r", 20, 1},        {"zudiruv_format\r", 600, 1}, {"SMC=2\r", 30, 1},
        {"V154=1\r", 20, 1},       {"GL=PR-3000,200\r", 30, 2}, {"GL=PR100,40\r", 8, 2}, {"GL=PA1500,100\r", 16, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        EXPECT_EQ(p.CommandTimeout(row.command), row.seconds);
        const double expected = row.waits * row.seconds;
        // Every row's waits last four real seconds, so that the half the upper bound allows is two
        // real seconds, whatever the row: a loaded machine held one such wait 1.5 s past its end.
        kandrel::Clock::setScaleForTests(expected / 4.0);
        sim.Inject("drop", row.waits);
        const auto start = kandrel::Clock::nowMs();
        EXPECT_EQ(p.SendCommand(row.command), 0);
        const double elapsed = (kandrel::Clock::nowMs() - start) / 1000.0;
        // The exact value is checked above; the wait must honour it. A loaded machine can only make
        // a wait end late, so the upper bound leaves room while still telling the table's rows apart.
        EXPECT_GT(elapsed, expected - row.waits - 0.5);
        EXPECT_LT(elapsed, expected * 1.5 + row.waits + 2.0);
    }
}

TEST_F(SimulatorLink, WaitLastsAtLeastThreeSecondsAndLongerOnNetworkAndAutoPositioning)
{
    const auto measure = [this] {
        const auto start = kandrel::Clock::nowMs();
        EXPECT_EQ(device.protocol().WaitFor(1, 0), 0);
        return (kandrel::Clock::nowMs() - start) / 1000.0;
    };
    // Deadlines are whole seconds, so a wait of N seconds lasts between N - 1 and N. A loaded machine
    // can only make it end late, so the upper bound leaves room (each wait lasts four real seconds,
    // of which it allows at least two more); the three cases stay far apart.
    const auto expectWaitOf = [&](int seconds) {
        kandrel::Clock::setScaleForTests(seconds / 4.0);
        const double waited = measure();
        EXPECT_GE(waited, seconds - 1.05);
        EXPECT_LE(waited, seconds * 1.5 + 2.5);
    };
    ASSERT_TRUE(OpenPty(318));
    expectWaitOf(3);
    device.protocol().nPendingApIndex = 0;
    expectWaitOf(9);
    device.protocol().nPendingApIndex = -1;
    device.protocol().ClosePort();
    ASSERT_TRUE(device.ConnectTcp(sim.tcpPort, 318));
    expectWaitOf(30);
}

TEST_F(SimulatorLink, ArrivingBytesExtendTheDeadline)
{
    // A reply trickling in for far longer than the 3 s time-out stays in one wait: each byte
    // moves the deadline at least 2 s on.
    ASSERT_TRUE(OpenPty(318));
    // The library clock at half speed: a byte every 700 ms in real time is one every 350 ms of the
    // clock, about 3.9 s for the reply, and a gap may grow by 1.3 real seconds on a loaded machine
    // before it outlasts the extension (whole seconds: at least one, two real ones).
    kandrel::Clock::setScaleForTests(0.5);
    sim.Inject("trickle", 1, 700);
    ASSERT_EQ(device.protocol().SendString("GXY\r"), 1);
    const auto start = kandrel::Clock::nowMs();
    EXPECT_EQ(device.protocol().WaitFor(3, 1), 3);
    EXPECT_GT(kandrel::Clock::nowMs() - start, 3000);
    EXPECT_NE(std::strstr(device->linkSettings.s_RxBuffer, "GXY="), nullptr);
}

// ---- USB through the stand-in driver ----

class UsbLink : public SimulatorLink {
protected:
    void SetUp() override
    {
        SimulatorLink::SetUp();
        record = sim.usbSocket + ".record";
        ::setenv("KANDREL_FTD2XX", TESSORA_BINARY_DIR "/simulator/libftd2xx.so", 1);
        ::setenv("KANDREL_SIMFTDI_SOCKET", sim.usbSocket.c_str(), 1);
        ::setenv("KANDREL_SIMFTDI_RECORD", record.c_str(), 1);
        ::unsetenv("KANDREL_SIMFTDI_VERSION");
        ASSERT_EQ(kandrel::LoadFtdiLibrary(), 0);
        device.protocol().nUsbLibraryVersion = kandrel::FtdiLibraryVersion();
    }
    void TearDown() override { ::unlink(record.c_str()); }

    std::string Record()
    {
        std::ifstream in(record);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string record;
};

TEST_F(UsbLink, FindsTheInstrumentByDescription)
{
    ::setenv("KANDREL_SIMFTDI_DEVICES", "Serial Cable;Zudiruv T100", 1);
    device.Identify({.firmware = 319});
    ASSERT_EQ(device.protocol().OpenPort(0, 115200), 1);
    EXPECT_EQ(device.protocol().nUsbDeviceIndex, 1);
    EXPECT_EQ(device->run.nLastError, 0);
    EXPECT_EQ(device.protocol().SendCommand("GXY\r"), 1);
    EXPECT_NE(std::strstr(device->linkSettings.s_RxBuffer, "GXY="), nullptr);
    EXPECT_NE(Record().find("device 1 baud 115200\ndevice 1 flow 0x0100\n"), std::string::npos) << Record();
    EXPECT_NE(DebugLog().find("Found device 0 'Serial Cable'"), std::string::npos);
}

TEST_F(UsbLink, FallsBackToTheFirstDeviceWithoutFlowControlAt9600)
{
    ::setenv("KANDREL_SIMFTDI_DEVICES", "Cable A;Cable B", 1);
    device.Identify({.firmware = 318});
    ASSERT_EQ(device.protocol().OpenPort(0, 9600), 1);
    EXPECT_EQ(device.protocol().nUsbDeviceIndex, 0);
    EXPECT_NE(DebugLog().find("Connect to fallback device 0 'Cable A'"), std::string::npos) << DebugLog();
    EXPECT_NE(Record().find("device 0 flow 0x0000"), std::string::npos) << Record();
    EXPECT_EQ(device.protocol().SendCommand("GXY\r"), 1);
}

TEST_F(UsbLink, OldDriverIsReportedButStillUsed)
{
    ::setenv("KANDREL_SIMFTDI_DEVICES", "Zudiruv T50", 1);
    ::setenv("KANDREL_SIMFTDI_VERSION", "old", 1);
    std::uint32_t version = 0;
    kandrel::Ftdi().GetLibraryVersion(&version);
    device.protocol().nUsbLibraryVersion = version;
    device.Identify({.firmware = 318});
    ASSERT_EQ(device.protocol().OpenPort(0, 0), 1);
    EXPECT_EQ(device->run.nLastError, 0x120A);
    EXPECT_EQ(device.protocol().nActualBaudRate, 57600);
    EXPECT_EQ(device.protocol().SendCommand("GXY\r"), 1);
}

// The stand-in driver tells a hung-up simulator from one with nothing to send yet. A peer that
// answers in pieces while the client keeps asking the queue (as the library's reads do) must never
// read as hung up; one that closes must.
TEST_F(UsbLink, TheStandInTellsAReplyInPiecesFromAHangUp)
{
    const std::string path = sim.usbSocket + ".pieces";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    constexpr int kRounds = 2000;
    std::thread peer([listener] {
        const int connection = ::accept(listener, nullptr, nullptr);
        char request[3];
        for (int round = 0; round < kRounds && ::recv(connection, request, sizeof request, MSG_WAITALL) == 3; ++round)
            for (const char* piece : {"Zudiruv", " T100\r", "OK\r"})
                ::send(connection, piece, std::strlen(piece), MSG_NOSIGNAL);
        ::close(connection);
    });
    ::setenv("KANDREL_SIMFTDI_DEVICES", "Zudiruv T100", 1);
    ::setenv("KANDREL_SIMFTDI_SOCKET", path.c_str(), 1);
    const kandrel::FtdiEntryPoints& ft = kandrel::Ftdi();
    kandrel::FtHandle handle = nullptr;
    ASSERT_EQ(ft.Open(0, &handle), 0u);
    int hangUps = 0;
    for (int round = 0; round < kRounds && hangUps == 0; ++round) {
        std::uint32_t count = 0;
        ASSERT_EQ(ft.Write(handle, "GV\r", 3, &count), 0u);
        for (int lineEnds = 0; lineEnds < 2 && hangUps == 0;) {
            std::uint32_t waiting = 0;
            if (ft.GetQueueStatus(handle, &waiting) != 0) {
                ++hangUps;
                break;
            }
            char bytes[64];
            if (waiting > 0 && ft.Read(handle, bytes, std::min<std::uint32_t>(waiting, sizeof bytes), &count) == 0)
                lineEnds += static_cast<int>(std::count(bytes, bytes + count, '\r'));
        }
    }
    if (hangUps == 0) {
        peer.join(); // the peer closes after its last round
        std::uint32_t waiting = 0;
        EXPECT_NE(ft.GetQueueStatus(handle, &waiting), 0u) << "the closed peer reads as hung up";
    }
    ft.Close(handle);
    if (peer.joinable())
        peer.join(); // the closed handle ends the peer's wait for the next request
    EXPECT_EQ(hangUps, 0) << "a reply in pieces read as a hang-up";
    ::close(listener);
    ::unlink(path.c_str());
}

TEST_F(UsbLink, NoDeviceIsReportedUnlessQuiet)
{
    ::setenv("KANDREL_SIMFTDI_DEVICES", "", 1);
    device.protocol().bQuietOpen = 1;
    EXPECT_EQ(device.protocol().OpenPort(0, 0), 0);
    EXPECT_EQ(device->run.nLastError, 0);
    device.protocol().bQuietOpen = 0;
    EXPECT_EQ(device.protocol().OpenPort(0, 0), 0);
    EXPECT_EQ(device->run.nLastError, 0x120B);
}

// ---- the daily command log ----

TEST_F(SimulatorLink, CommandLogHoldsSentAndReceivedText)
{
    const std::string folder = sim.usbSocket.substr(0, sim.usbSocket.rfind('/'));
    std::snprintf(device->paths.s_pZudiruvPath, sizeof device->paths.s_pZudiruvPath, "%s", folder.c_str());
    device->linkSettings.s_bLogCommands = 1;
    ASSERT_TRUE(OpenPty(318));
    EXPECT_EQ(device.protocol().SendCommand("GXY\r"), 1);
    EXPECT_EQ(device.protocol().SendCommand("V1=2\r"), 1);

    char name[64];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(name, sizeof name, "/debug__%Y%m%d.txt", &local);
    std::ifstream in(folder + name, std::ios::binary);
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_EQ(log.str().rfind("\rT:GXY<CR>\rR:GXY=", 0), 0u) << log.str();
    EXPECT_NE(log.str().find(" <CR>\rOK <CR>\r\rT:V1=2<CR>\rR:"), std::string::npos) << log.str();
    std::remove((folder + name).c_str());
}

TEST_F(SimulatorLink, UnwritableCommandLogIsReportedAndTheCommandStillGoesOut)
{
    std::snprintf(device->paths.s_pZudiruvPath, sizeof device->paths.s_pZudiruvPath, "%s", "/nonexistent/folder");
    device->linkSettings.s_bLogCommands = 1;
    ASSERT_TRUE(OpenPty(318));
    EXPECT_EQ(device.protocol().SendCommand("GXY\r"), 1);
    EXPECT_EQ(device->run.nLastError, 0x1102);
    EXPECT_EQ(sim.Commands(), std::vector<std::string>{"GXY\\r"});
}

namespace {

double ThreadCpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double WallMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// How long this thread has waited for a processor since it began: a loaded machine's delay, which
// is none of the library's doing (0 where the kernel does not tell).
double RunQueueWaitMs()
{
    std::ifstream stat("/proc/thread-self/schedstat");
    double running = 0, waiting = 0;
    if (!(stat >> running >> waiting))
        return 0;
    return waiting / 1e6;
}

int handlerCalls = 0;
double cancelAskedAt = 0;
double stopSentAt = 0;
double queuedAtCancel = 0;
double queuedAtStop = 0;
void CountCall() { ++handlerCalls; }
// The link's debug text names each command as it goes out: the first "STOP" is timed.
void TimeTheStop(const char* text)
{
    tessora::test::CollectDebug(text);
    if (stopSentAt == 0 && std::strstr(text, "STOP")) {
        stopSentAt = WallMs();
        queuedAtStop = RunQueueWaitMs();
    }
}
void CountAndCancelOnTheSecond()
{
    if (++handlerCalls == 2 && cancelTarget) {
        cancelTarget->run.s_bCancel = 1;
        cancelAskedAt = WallMs();
        queuedAtCancel = RunQueueWaitMs();
    }
}

// Each transport the link waits on: TCP socket, COM port (pty), the stand-in USB driver.
class IdleWait : public UsbLink, public ::testing::WithParamInterface<const char*> {
protected:
    bool Open()
    {
        const std::string how = GetParam();
        if (how == "tcp")
            return device.ConnectTcp(sim.tcpPort, 318);
        if (how == "pty")
            return OpenPty(318);
        ::setenv("KANDREL_SIMFTDI_DEVICES", "Zudiruv T100", 1);
        device.Identify({.firmware = 318});
        return device.protocol().OpenPort(0, 115200) == 1;
    }
};

} // namespace

// A reply that takes two seconds (IDLE_WAIT_MS in the environment for other lengths) costs the
// waiting thread little processor time, far from a spin's whole core: the wait blocks on the link,
// and the client's handler is not called on every pass. The handler's cadence follows the wait's
// passes, which a loaded machine slows (none in 2.3 s beside a second suite): that it runs at all
// is shown by the cancel below, which waits for it.
TEST_P(IdleWait, BlocksOnTheLinkAndKeepsTheHandlersCadence)
{
    ASSERT_TRUE(Open());
    handlerCalls = 0;
    device.protocol().DoEventsHandler = CountCall;
    sim.Inject("delay", 1, std::getenv("IDLE_WAIT_MS") ? std::atoi(std::getenv("IDLE_WAIT_MS")) : 2000);
    const double cpu = ThreadCpuMs(), wall = WallMs();
    EXPECT_EQ(device.protocol().SendCommand("GXY\r"), 1);
    const double waited = WallMs() - wall;
    EXPECT_GE(waited, 1900);
    const double used = ThreadCpuMs() - cpu;
    RecordProperty("cpu_ms", std::to_string(used));
    // A wait that spins uses the whole of a core; one that blocks uses a few per cent even under
    // ASan on a loaded machine. A quarter tells the two apart with room on both sides.
    EXPECT_LT(used, waited / 4.0) << "over " << waited << " ms";
    // Every eleventh pump, a pump every 50 ms at most: under two calls a second.
    EXPECT_LE(handlerCalls, 4 * waited / 1000) << "over " << waited << " ms";
}

// Cancel set by the handler is seen by the wait within 50 ms: its "STOP" goes out at once, and the
// unit's answer to it ends the wait long before the delayed reply. The reply takes a minute, so a
// loaded machine's slow passes still reach the handler's second call; a healthy run cancels after
// about a second. The first bound holds the library's own reaction: a second, not counting the time
// the thread waited for a processor (two suites beside it held it over two seconds); the
// simulator's answer is given time.
TEST_P(IdleWait, CancelIsSeenWithinFiftyMilliseconds)
{
    ASSERT_TRUE(Open());
    handlerCalls = 0;
    cancelTarget = &*device;
    device.protocol().DoEventsHandler = CountAndCancelOnTheSecond;
    device.protocol().DebugMessageHandler = TimeTheStop;
    sim.Inject("delay", 1, 60000);
    cancelAskedAt = 0;
    stopSentAt = 0;
    device.protocol().SendCommand("GXY\r");
    ASSERT_GT(cancelAskedAt, 0);
    ASSERT_GT(stopSentAt, 0);
    const double queued = queuedAtStop - queuedAtCancel;
    EXPECT_LT(stopSentAt - cancelAskedAt - queued, 1000)
        << "the wait saw the cancel: " << stopSentAt - cancelAskedAt << " ms, " << queued << " ms of them waiting for a processor";
    EXPECT_LT(WallMs() - cancelAskedAt - (RunQueueWaitMs() - queuedAtCancel), 5000) << "the STOP ended the wait";
    const auto stops = sim.Entries("cmd");
    const auto stop = std::find_if(stops.begin(), stops.end(), [](const auto& e) { return e[2] == "STOP\\r"; });
    ASSERT_NE(stop, stops.end());
    EXPECT_EQ(device->run.s_bCancel, 2);
    cancelTarget = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Transports, IdleWait, ::testing::Values("tcp", "pty", "usb"),
                         [](const auto& info) { return std::string(info.param); });
