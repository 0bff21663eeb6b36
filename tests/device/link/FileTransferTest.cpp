// Single files to and from the simulated unit's file system, over TCP and a pty, checked with
// md5sum; digest mismatches, refusals, cancel and the device path check.
#include "LinkTestDevice.h"
#include "link/DeviceNames.h"
#include "../../support/SimulatorFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <poll.h>

using tessora::test::DebugLog;
using tessora::test::LinkTestDevice;
using tessora::test::SimulatorProcess;
namespace fs = std::filesystem;

namespace {

constexpr int kNoxFirmware = 580;

// Takes the first 32 characters that md5sum prints, which are the hex digits, and turns them to
// upper case to match the simulator's fsdigest answer. The path stands in single quotes for the
// shell, so it must not contain one itself. The result is empty if the command cannot be run or
// prints nothing.
std::string Md5Sum(const fs::path& path)
{
    std::string digest;
    if (std::FILE* pipe = ::popen(("md5sum '" + path.string() + "'").c_str(), "r")) {
        char text[64] = {};
        if (std::fgets(text, sizeof text, pipe))
            digest.assign(text, 32);
        ::pclose(pipe);
    }
    for (char& c : digest)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return digest;
}

std::string Pattern(std::size_t length)
{
    std::string data(length, '\0');
    // The values begin 3, 10, 17 and repeat after 256 bytes. As 7 is odd, a full run of 256 holds
    // each byte value once, so control bytes are part of the test data.
    for (std::size_t i = 0; i < length; ++i)
        data[i] = static_cast<char>((i * 7 + 3) % 256);
    return data;
}

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int reportedError = 0;
int NoteError(const char* text)
{
    // Base 16 accepts the leading "0x" and stops at the first character that is no hex digit, so a
    // text starting "0x1105 " gives 0x1105. A later error overwrites an earlier one, and a test
    // that looks for zero relies on the reset in SetUp.
    reportedError = std::strtol(text, nullptr, 16);
    return 0;
}

class FileTransfer : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.Started());
        folder = fs::temp_directory_path() / ("kandrel-files-" + std::to_string(::getpid()));
        // Process ids are reused, so a folder left by an earlier run may have the same name; it is
        // emptied before use.
        fs::remove_all(folder);
        fs::create_directories(folder);
        device.Identify({.model = ""});
        device.protocol().ErrorHandler = NoteError;
        reportedError = 0;
        // Connecting comes last, so the error handler is already in place and a failure during the
        // connection is noted too.
        ASSERT_TRUE(Connect(GetParam()));
    }
    void TearDown() override { fs::remove_all(folder); }

    // TCP gets the simulator's port directly. For the pty, the environment variable ties port 7 to
    // the simulator's terminal, so it has to be set before OpenPort is called with 7; the firmware
    // is then given through Identify, as OpenPort has no argument for it.
    bool Connect(const std::string& transport)
    {
        if (transport == "tcp")
            return device.ConnectTcp(sim.tcpPort, kNoxFirmware);
        ::setenv("KANDREL_COM7", sim.ptyPath.c_str(), 1);
        device.Identify({.firmware = kNoxFirmware});
        return device.protocol().OpenPort(7, 57600) == 1;
    }

    // Counts what the simulator has logged since the last "clear", so a test that checks a second
    // transfer must clear the log first or the earlier blocks are added in.
    int Count(const std::string& kind)
    {
        return static_cast<int>(sim.Entries(kind).size());
    }

    SimulatorProcess sim{"nox"};
    LinkTestDevice device;
    fs::path folder;
};

} // namespace

TEST_P(FileTransfer, FilesOfEverySizeGoBothWaysWithEqualDigests)
{
    // The sizes cover no block at all, an exact number of blocks, one byte more than that, and a
    // long file of 1 MiB.
    for (const std::size_t size : {std::size_t{0}, std::size_t{8192}, std::size_t{8193}, std::size_t{1} << 20}) {
        SCOPED_TRACE(size);
        const fs::path local = folder / ("up-" + std::to_string(size) + ".bin");
        std::ofstream(local, std::ios::binary) << Pattern(size);
        sim.Control("clear");
        // PutFile changes the slashes in this buffer in place, so it must be writable and cannot
        // be a string literal.
        char devicePath[300];
        std::snprintf(devicePath, sizeof devicePath, "/NOX/CHART/REFERENCES/UP%zu.BIN", size);
        ASSERT_EQ(device->PutFile(local.c_str(), devicePath, nullptr), 1);
        // Rounds up to whole blocks of 4096 bytes: 0 gives 0, 8192 gives 2, 8193 gives 3 and 1 MiB
        // gives 256.
        const int blocks = static_cast<int>((size + 4095) / 4096);
        EXPECT_EQ(Count("block-send"), blocks);
        if (size == 0) {
            EXPECT_EQ(sim.Control(std::string("fsdigest ") + devicePath), "none") << "an empty file is not sent";
            // Nothing was stored on the unit for the empty file, so there is nothing to fetch
            // back.
            continue;
        }
        EXPECT_STREQ(devicePath, ("\\NOX\\CHART\\REFERENCES\\UP" + std::to_string(size) + ".BIN").c_str())
            << "the caller's path reads with backslashes";
        EXPECT_EQ(sim.Control(std::string("fsdigest ") + devicePath), Md5Sum(local));

        // And back again from the unit.
        const fs::path fetched = folder / ("down-" + std::to_string(size) + ".bin");
        ASSERT_EQ(device->GetFile(devicePath, fetched.c_str(), nullptr), 1);
        EXPECT_EQ(Md5Sum(fetched), Md5Sum(local));
        // The temporary file must be gone once the fetched file is in place.
        EXPECT_FALSE(fs::exists(folder / ("down-" + std::to_string(size) + ".tmp1")));
    }
    if (std::string(GetParam()) == "tcp") {
        // The 8,193-byte file went as three blocks, the last of one byte.
        sim.Control("clear");
        // Uses the file that the loop above left in the folder, so 8193 has to stay among its
        // sizes.
        const fs::path local = folder / "up-8193.bin";
        char devicePath[] = "\\NOX\\CHART\\REFERENCES\\AGAIN.BIN";
        ASSERT_EQ(device->PutFile(local.c_str(), devicePath, nullptr), 1);
        const auto sends = sim.Entries("block-send");
        ASSERT_EQ(sends.size(), 3u);
        // Field 3 of a block-send entry is the block's length as text: 8193 less two blocks of
        // 4096 leaves 1.
        EXPECT_EQ(sends[2][3], "1");
    }
}

TEST_P(FileTransfer, DigestMismatchResendsFourTimesAndSynchTwiceThat)
{
    const fs::path local = folder / "job.txt";
    // 5000 bytes make two blocks, 4096 and 904, which is the factor 2 in the counts below.
    std::ofstream(local, std::ios::binary) << Pattern(5000);
    // 100 bad digests are more than the tries can use up, so no try is verified. The log and the
    // injection are set anew before SynchFile, so its count starts from zero.
    sim.Inject("md5bad", 100);
    char devicePath[] = "\\NOX\\CHART\\TEMPLATES\\JOB.TXT";
    EXPECT_EQ(device->PutFile(local.c_str(), devicePath, nullptr), 0);
    EXPECT_EQ(Count("block-send"), 4 * 2) << "four tries of two blocks";

    sim.Control("clear");
    sim.Inject("md5bad", 100);
    EXPECT_EQ(device->SynchFile(local.c_str(), devicePath, nullptr), 0);
    EXPECT_EQ(Count("block-send"), 8 * 2) << "SynchFile runs the failing send twice";

    // One bad digest only: the second try is verified.
    sim.Control("clear");
    sim.Inject("md5bad", 1);
    EXPECT_EQ(device->PutFile(local.c_str(), devicePath, nullptr), 1);
    EXPECT_EQ(Count("block-send"), 2 * 2);
}

TEST_P(FileTransfer, SynchSendsOnlyWhatDiffers)
{
    const fs::path local = folder / "ref.txt";
    std::ofstream(local, std::ios::binary) << Pattern(300);
    // The equal digests below depend on fsput filling the file with the same bytes that Pattern
    // gives for 300.
    ASSERT_EQ(sim.Control("fsput \\NOX\\CHART\\REFERENCES\\REF.TXT 300"), "ok");
    char devicePath[] = "/NOX/CHART/REFERENCES/REF.TXT";
    EXPECT_EQ(device->SynchFile(local.c_str(), devicePath, nullptr), 1);
    EXPECT_EQ(Count("block-send"), 0) << "equal digests (the unit answers in lower case): nothing sent";

    // One byte more changes the digest, so the whole file goes again; its 301 bytes fit into one
    // block.
    std::ofstream(local, std::ios::binary) << Pattern(301);
    EXPECT_EQ(device->SynchFile(local.c_str(), devicePath, nullptr), 1);
    EXPECT_EQ(Count("block-send"), 1);
    EXPECT_EQ(sim.Control("fsdigest \\NOX\\CHART\\REFERENCES\\REF.TXT"), Md5Sum(local));
}

TEST_P(FileTransfer, UnrecognisedExistsAnswerVerifiesNothing)
{
    const fs::path local = folder / "ref.txt";
    std::ofstream(local, std::ios::binary) << Pattern(10);
    sim.Inject("md5bad", 100, 1); // argument 1: an answer with neither "YES" nor "NO"
    char devicePath[] = "\\NOX\\CHART\\REFERENCES\\REF.TXT";
    // Neither call may take the unclear answer for a match: PutFile cannot confirm what it sent,
    // and SynchFile cannot report the file as equal.
    EXPECT_EQ(device->PutFile(local.c_str(), devicePath, nullptr), 0);
    EXPECT_EQ(device->SynchFile(local.c_str(), devicePath, nullptr), 0);
}

TEST_P(FileTransfer, RefusedRequestAndMissingFileFail)
{
    char missing[] = "\\NOX\\CHART\\REFERENCES\\NONE.TXT";
    const fs::path local = folder / "none.txt";
    std::ofstream(local) << "kept";
    // Three failures with three numbers: a file the unit does not have gives 0x1105, a local file
    // that cannot be read 0x1101, and a send the unit refuses 0x1106.
    EXPECT_EQ(device->GetFile(missing, local.c_str(), nullptr), 0);
    EXPECT_EQ(reportedError, 0x1105);
    EXPECT_EQ(Read(local), "kept") << "a failed fetch leaves the local file alone";

    char devicePath[] = "\\NOX\\CHART\\REFERENCES\\UP.BIN";
    EXPECT_EQ(device->PutFile((folder / "absent.bin").c_str(), devicePath, nullptr), 0);
    EXPECT_EQ(reportedError, 0x1101);

    std::ofstream(folder / "one.bin", std::ios::binary) << Pattern(100);
    // One refusal is injected, so a second try would have gone through. The 0 below shows that a
    // refused send is not repeated, unlike one whose digest is wrong.
    sim.Inject("sendrefuse", 1, 7);
    EXPECT_EQ(device->PutFile((folder / "one.bin").c_str(), devicePath, nullptr), 0);
    EXPECT_EQ(reportedError, 0x1106);
}

namespace {
// The progress callback receives just a number and a text, so it reaches the device through this
// pointer, which must be set before the fetch starts.
CZudiruvOperations* cancelDevice = nullptr;
int progressCalls = 0;
void CancelAfterFirstBlock(int, const char*)
{
    // Setting the flag on the first call lets one block arrive, so the fetch is stopped with a
    // partly filled temporary file to remove.
    if (++progressCalls == 1)
        cancelDevice->run.s_bCancel = 1;
}
} // namespace

TEST_P(FileTransfer, CancelledFetchReturnsZeroAndRemovesItsTemporaryFile)
{
    ASSERT_EQ(sim.Control("fsput \\NOX\\CHART\\MEASUREMENTS\\BIG.BIN 20000"), "ok");
    const fs::path local = folder / "big.bin";
    std::ofstream(local) << "previous";
    cancelDevice = &*device;
    progressCalls = 0;
    char devicePath[] = "\\NOX\\CHART\\MEASUREMENTS\\BIG.BIN";
    EXPECT_EQ(device->GetFile(devicePath, local.c_str(), CancelAfterFirstBlock), 0);
    // 20000 bytes would take five requests of 4096 bytes; the cancel is noticed before the second.
    EXPECT_EQ(Count("block-request"), 1);
    EXPECT_EQ(Read(local), "previous");
    EXPECT_FALSE(fs::exists(folder / "big.tmp1"));
    device->run.s_bCancel = 0;
}

// The unit stops answering block requests and the client cancels (the program ends): the block
// wait ends within the cancel's grace and the request is not sent again, so the fetch returns long
// before the three ten-second attempts would have passed; no error is reported for it.
TEST_P(FileTransfer, ACancelledFetchIsNotHeldByAUnitThatStoppedAnswering)
{
    ASSERT_EQ(sim.Control("fsput \\NOX\\CHART\\MEASUREMENTS\\BIG.BIN 20000"), "ok");
    // Three dropped requests cover all three attempts, so without the cancel the fetch would wait
    // through each of them.
    ASSERT_EQ(sim.Control("inject drop 3"), "ok");
    const fs::path local = folder / "big.bin";
    char devicePath[] = "\\NOX\\CHART\\MEASUREMENTS\\BIG.BIN";
    // Lets the thread leave its loop if GetFile returns without having sent a request; otherwise
    // join would wait for ever.
    std::atomic<bool> fetched{false};
    std::chrono::steady_clock::time_point cancelledAt;
    std::thread canceller([&] {
        // Cancelled once the first request is on its way unanswered.
        while (Count("block-request") == 0 && !fetched)
            ::poll(nullptr, 0, 10);
        // A plain variable is enough here, because the main thread reads it after join. The time
        // is taken before the flag is set, so the measured span includes the whole reaction to the
        // cancel.
        cancelledAt = std::chrono::steady_clock::now();
        device->run.s_bCancel = 1;
    });
    const int result = device->GetFile(devicePath, local.c_str(), nullptr);
    // Taken before join, so the time spent waiting for the thread is not counted.
    const auto returned = std::chrono::steady_clock::now();
    fetched = true;
    canceller.join();
    // Cleared after join, when the thread can no longer set it again.
    device->run.s_bCancel = 0;
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Count("block-request"), 1);
    // The limit lies below one ten-second attempt, so a fetch that sat out even its first wait
    // would fail here.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(returned - cancelledAt).count(), 8000);
    EXPECT_EQ(reportedError, 0);
    EXPECT_FALSE(fs::exists(local));
}

// Runs each FileTransfer test once per transport, with the name passed to Connect. The folder test
// further down is included, since GoogleTest expands the suite when the program starts and not at
// this line.
INSTANTIATE_TEST_SUITE_P(Links, FileTransfer, ::testing::Values("tcp", "pty"));

// ---- name checks, no instrument ----

TEST(DevicePathCheck, RefusesWhatCannotBeSentSafely)
{
    // The expected value is the index of the first refused character, or -1 if the text passes.
    // With separators set, the backslash is refused as well, so the path that passes above fails
    // at index 0.
    struct Case {
        const char* text;
        bool separators;
        int expected;
    };
    const Case cases[] = {
        {"", false, -1},
        {"\\NOX\\CHART\\JOB.TXT", false, -1},
        {"/NOX/CHART/JOB.TXT", false, -1},
        {"\\NOX\\CHART\\JOB.TXT", true, 0},
        {"C:\\JOB", false, 1},
        {"JOB*", false, 3},
        {"JOB\rzudiruv_format", false, 3},
        {"JOB\x01", false, 3},
        {"J\xE4", false, -1},   // Latin-1, the unit's own text
        {"J\x85", false, 1},    // a C1 control
        {"J\x7F", false, 1},
        {"A|B", false, 1},
        {"A?B", true, 1},
        {"NAME", true, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kandrel::CheckDevicePath(c.text, c.separators), c.expected) << c.text;
}

TEST(DevicePathCheck, PlainNamesAndRoots)
{
    // The names "." and ".." are refused as whole names, while "..a" passes. An empty name is
    // refused here, though CheckDevicePath lets an empty text through.
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "C:x", "x\x01"})
        EXPECT_FALSE(kandrel::IsPlainName(bad)) << bad;
    for (const char* good : {"JOB.XML", "..a", "name with blanks.txt"})
        EXPECT_TRUE(kandrel::IsPlainName(good)) << good;
    EXPECT_TRUE(kandrel::StaysUnder("/tmp/root", "/tmp/root/a/b"));
    EXPECT_TRUE(kandrel::StaysUnder("/tmp/root/", "/tmp/root/a/../b"));
    // The ".." parts are resolved before comparing, so "a/../b" stays inside and this path does
    // not. The next case shares the root's letters but is another folder, so a bare prefix
    // comparison would wrongly accept it.
    EXPECT_FALSE(kandrel::StaysUnder("/tmp/root", "/tmp/root/../etc/passwd"));
    EXPECT_FALSE(kandrel::StaysUnder("/tmp/root", "/tmp/rootless/x"));
}

TEST(DevicePathCheck, BadPathIsRefusedBeforeAnythingIsSent)
{
    SimulatorProcess sim("nox");
    ASSERT_TRUE(sim.Started());
    LinkTestDevice device;
    ASSERT_TRUE(device.ConnectTcp(sim.tcpPort, kNoxFirmware));
    device.protocol().ErrorHandler = NoteError;
    for (const char* path : {"\\NOX\\A:B", "\\NOX\\JOB\r", "\\NOX\\*"}) {
        reportedError = 0;
        // The calls take a writable path, so each round works on its own copy of the literal.
        std::string devicePath = path;
        EXPECT_EQ(device->GetFile(devicePath.data(), "/tmp/never", nullptr), 0);
        EXPECT_EQ(reportedError, 0x1106);
        EXPECT_EQ(device->PutFile("/etc/hostname", devicePath.data(), nullptr), 0);
    }
    // Empty logs after six calls show that the paths were refused on the client's side, before a
    // command or frame went out.
    EXPECT_TRUE(sim.Entries("cmd").empty());
    EXPECT_TRUE(sim.Entries("frame").empty());
}

TEST_P(FileTransfer, FolderSynchMapsTheRootToTheTopOfTheTree)
{
    fs::create_directories(folder / "tree" / "NOX" / "SPOT" / "REFERENCES");
    std::ofstream(folder / "tree" / "NOX" / "SPOT" / "REFERENCES" / "A.TXT", std::ios::binary) << Pattern(4097);
    std::ofstream(folder / "tree" / ".hidden", std::ios::binary) << "never";
    // The same folder is passed as both arguments, so its top stands for the unit's root and
    // tree/NOX/SPOT/REFERENCES/A.TXT becomes \NOX\SPOT\REFERENCES\A.TXT.
    const std::string root = (folder / "tree").string() + "/";
    EXPECT_EQ(Zudiruv_SynchFolder(root.c_str(), root.c_str(), nullptr), 1);
    EXPECT_EQ(sim.Control("fsdigest \\NOX\\SPOT\\REFERENCES\\A.TXT"),
              Md5Sum(folder / "tree" / "NOX" / "SPOT" / "REFERENCES" / "A.TXT"));
    // The 4097 bytes of A.TXT account for both blocks, so nothing was sent for .hidden.
    EXPECT_EQ(Count("block-send"), 2);
    const std::string empty = (folder / "empty").string() + "/";
    fs::create_directories(empty);
    // A folder with nothing to send counts as success.
    EXPECT_EQ(Zudiruv_SynchFolder(empty.c_str(), empty.c_str(), nullptr), 1);
}
