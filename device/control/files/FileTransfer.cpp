// Single files between a local file and the instrument's tree: fetched and sent in blocks, checked
// by the MD5 the instrument reports for its copy, and repeated while the digests differ.
#include "object/ZudiruvOperations.h"
#include "util/FileMd5.h"
#include "util/Utf8Files.h"
#include "util/Clock.h"
#include "link/DeviceNames.h"
#include "control/FileDigest.h"
#include "control/StepTrace.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <strings.h>

using namespace kandrel;

namespace {

constexpr int kErrorFileNotFound = 0x1101;
// Besides a file that cannot be opened, SendFile uses this number for a failed read and for a file
// that is too large.
constexpr int kErrorCannotOpen = 0x1102;
constexpr int kErrorSavingFile = 0x1103;
constexpr int kErrorNotFoundOnDevice = 0x1105;
constexpr int kErrorSendingFile = 0x1106;
constexpr int kErrorNoAnswer = 0x1201;
constexpr int kSendBlock = 4096;
// With 4096 bytes a block, the largest file is 65535 * 4096 = 268431360 bytes. That also keeps
// every offset SendFile casts to int or long in range.
constexpr int kMaxBlocks = 65535;
constexpr int kTransferTries = 4;
constexpr int kSynchTries = 6;
constexpr std::size_t kDigestLength = 32;


// The closing null marks the end of the values for ReportError. The pointers are not copied texts,
// so the strings behind them must live until the call returns.
void Report(CMeasuringProtocol& p, int number, const char* text, std::initializer_list<const char*> values)
{
    std::vector<const char*> parameters(values);
    parameters.push_back(nullptr);
    p.ReportError(number, text, parameters.data());
}

// Works in the caller's buffer, which keeps its length. A null path is left alone.
void ToBackslashes(char* path)
{
    for (; path && *path; ++path)
        if (*path == '/')
            *path = '\\';
}

// Counts 5, 10 and so on up to 95 and then starts again at 0. It shows that something is moving
// and is not a share of the work done.
void StepProgress(CZudiruvOperations& device)
{
    device.run.s_nProgress += 5;
    if (device.run.s_nProgress > 95)
        device.run.s_nProgress = 0;
}

// 1 when the digest after "YES " equals the local file's, 2 when it differs or is cut short.
int CompareDigest(const char* yes, const char* localPath)
{
    // Four characters cover "YES" and its separator. The length is tested first because substr(4)
    // on a bare "YES" would throw.
    const std::string_view reply(yes);
    return reply.size() >= 4 && ReportedDigestEquals(reply.substr(4), localPath) ? 1 : 2;
}

// The extension is replaced, not added: "data/JOB.TXT" gives "data/JOB.tmp1". Files differing just
// in their extension share this name, so they must not be fetched into one folder at the same
// time.
std::string TemporaryOf(const char* localPath)
{
    std::filesystem::path temporary = std::filesystem::u8path(localPath);
    temporary.replace_extension("tmp1");
    return temporary.string();
}

// A zero in the first byte makes the buffer an empty string, so a later search cannot find the
// "YES" of an earlier answer.
void ClearReply(CMeasuringProtocol& p)
{
    if (!p.ReplyBuffer.empty())
        p.ReplyBuffer[0] = 0;
}

} // namespace

bool kandrel::ReportedDigestEquals(std::string_view reported, const char* localPath)
{
    // The view need not end in a zero, so fewer than 32 characters must be turned away before the
    // comparison reads that many. Text after the digits is ignored, and so is letter case.
    if (reported.size() < kDigestLength)
        return false;
    char local[kMd5TextSize];
    FileMd5(localPath, local);
    return strncasecmp(local, reported.data(), kDigestLength) == 0;
}

// Gives 1 for equal digests, 2 for a mismatch or an answer that cannot be used, and 0 for "NO" or
// no data reply. The transfers test for 2 alone, so a 0 leaves their own result standing. The
// caller's path buffer is changed to backslashes.
int CZudiruvOperations::VerifyFileOnDevice(char* devicePath, const char* localPath)
{
    ToBackslashes(devicePath);
    const std::string command = std::string("zudiruv_exists ") + devicePath + "\r";
    Protocol.SendString(command.c_str());
    const int code = Protocol.WaitFor(10, 0);
    Clock::sleepMs(2);
    int result = 0;
    if (code == 100 && !Protocol.ReplyBuffer.empty()) {
        const char* reply = Protocol.ReplyBuffer.data();
        // An answer with neither word verifies nothing: the copy counts as not equal.
        if (const char* yes = std::strstr(reply, "YES"))
            result = CompareDigest(yes, localPath);
        else if (!std::strstr(reply, "NO"))
            result = 2;
    }
    ClearReply(Protocol);
    return result;
}

// Fetches block after block until the block number reaches the count in the reply, then has the
// unit's digest compared. Returns 1 when done, 0 on failure or cancel, and 2 when the digests
// differ, which tells the caller to fetch again.
int CMeasuringProtocol::GetFile(CZudiruvOperations* device, char* devicePath, const char* localPath,
                                 ZudiruvFileProgress progress)
{
    StepTrace trace(*device, progress);
    const std::int64_t start = Clock::nowSeconds();
    std::vector<std::uint8_t> data(kandrel::kFileBlockSize);
    int result = 1;
    int blockSize = 0;
    bool cancelled = false;
    for (int block = 1;; ++block) {
        if (device->run.s_bCancel) {
            cancelled = true;
            break;
        }
        int count = 0;
        int position = 0;
        int length = 0;
        const int answer = RequestFileBlock(block, &count, &position, &length, data.data(), devicePath);
        // The client's cancel ends the fetch quietly; a lost link (which sets the cancel too) is said.
        if (answer == 0 && device->run.s_bCancel && bPortClosed == 0) {
            cancelled = true;
            break;
        }
        if (answer == 0) {
            Report(*this, kErrorNoAnswer, "Error: No answer from instrument.\n", {});
            result = 0;
            break;
        }
        // A refusal, or a block count the requested block does not fit, ends the fetch.
        if (answer < 0 || count < 1 || block > count) {
            // Negative answers are reported as they are. A block count that does not fit is moved
            // to -1000 and below: asking for block 4 when the reply says 3 gives -1003.
            const std::string code = std::to_string(answer < 0 ? answer : -count - 1000);
            Report(*this, kErrorNotFoundOnDevice, "Error: File not found (GetFile) <%s>. Code %s.\n",
                   {devicePath, code.c_str()});
            result = 0;
            break;
        }
        // The first block's length stands for all of them in the progress figure. With length 1000
        // and 3 blocks, position 2000 gives 2000 * 100 / 3000 = 66. The products are 64-bit, so
        // large files do not overflow.
        if (block == 1)
            blockSize = length;
        const int stored = StoreFileBlock(localPath, block, count, length, data.data());
        // Nothing stored is acceptable just for a block of length 0, as with an empty file. For a
        // block with data it means that the write failed.
        if (stored < 0 || (stored == 0 && length > 0)) {
            Report(*this, kErrorSavingFile, "Error saving file: %s.\n", {localPath});
            result = 0;
            break;
        }
        trace("GetFile: %s Block %i of %i ok\n", devicePath, block, count);
        const std::int64_t whole = static_cast<std::int64_t>(blockSize) * count;
        const int percent = whole > 0 ? static_cast<int>(static_cast<std::uint32_t>(position) * 100LL / whole) : 100;
        device->run.s_nProgress = percent;
        trace("Progress = %i,%lu,%u,%u\n", percent, static_cast<unsigned long>(static_cast<std::uint32_t>(position)),
              static_cast<unsigned>(count), static_cast<unsigned>(length));
        trace.Progress(percent);
        if (block == count)
            break;
    }
    trace("Time in seconds: %lld\n", static_cast<long long>(Clock::nowSeconds() - start));
    if (cancelled || result == 0) {
        // Blocks received so far are of no use; the local file itself was never touched.
        std::error_code ignored;
        std::filesystem::remove(std::filesystem::u8path(TemporaryOf(localPath)), ignored);
        return 0;
    }
    return device->VerifyFileOnDevice(devicePath, localPath) == 2 ? 2 : 1;
}

int CZudiruvOperations::GetFile(char* devicePath, const char* localPath, ZudiruvFileProgress progress)
{
    if (!devicePath || !localPath || !AcceptDevicePath(Protocol, devicePath))
        return 0;
    // Over MQTT the codes mean something else: 1 is done, 2 ends the attempts, and any other value
    // is tried again, four times in all. Below, on the direct link, 2 is the value that is
    // repeated.
    if (linkSettings.bMqttConnected == 1) {
        for (int attempt = 0; attempt < kTransferTries; ++attempt) {
            const int r = GetFileMqtt(devicePath, localPath);
            if (r == 1)
                return 1;
            if (r == 2)
                return 0;
        }
        return 0;
    }
    int r = 2;
    for (int attempt = 0; attempt < kTransferTries && r == 2; ++attempt)
        r = Protocol.GetFile(this, devicePath, localPath, progress);
    return r == 1 ? 1 : 0;
}

// Sends the file in blocks of 4096 bytes and then compares digests. Returns 1 for success, 2 when
// the unit's copy differs, and 0 for everything else. An empty file returns 1 without a block
// being sent.
int CMeasuringProtocol::SendFile(CZudiruvOperations* device, const char* localPath, char* devicePath,
                                  ZudiruvFileProgress progress)
{
    namespace fs = std::filesystem;
    if (!FileExistsUtf8(localPath)) {
        Report(*this, kErrorFileNotFound, "Error: File not found <%s>.\n", {localPath});
        return 0;
    }
    std::error_code error;
    const auto size = fs::file_size(fs::u8path(localPath), error);
    if (error) {
        Report(*this, kErrorCannotOpen, "Error: Unable to open file <%s>. Code %s.\n",
               {localPath, error.message().c_str()});
        return 0;
    }
    if (size == 0)
        return 1;
    // Block numbers and counts are 16-bit on the wire.
    if (size > static_cast<std::uintmax_t>(kMaxBlocks) * kSendBlock) {
        Report(*this, kErrorCannotOpen, "Error: Unable to open file <%s>. Code %s.\n",
               {localPath, "File too large for the instrument"});
        return 0;
    }
    std::FILE* file = OpenFileUtf8(localPath, "rb");
    if (!file)
        return 0;

    StepTrace trace(*device, progress);
    const std::int64_t start = Clock::nowSeconds();
    // The division rounds up: 4096 bytes make 1 block and 4097 make 2. A file of 10000 bytes makes
    // 3, with lengths 4096, 4096 and 1808.
    const int count = static_cast<int>((size + kSendBlock - 1) / kSendBlock);
    std::vector<std::uint8_t> data(kSendBlock);
    std::uintmax_t sent = 0;
    int result = 0;
    int lastLength = kSendBlock;
    // A short block is the last one. The test of `sent` is needed when the size is a multiple of
    // 4096, because the last block is full then and its length does not end the loop.
    for (int block = 1; lastLength == kSendBlock && !device->run.s_bCancel && sent < size; ++block) {
        const int length = static_cast<int>(std::min<std::uintmax_t>(kSendBlock, size - sent));
        // A file that shrinks while it is being sent gives a short read, which ends the transfer
        // as an error instead of sending old buffer contents.
        if (std::fseek(file, static_cast<long>(sent), SEEK_SET) != 0
            || std::fread(data.data(), 1, static_cast<std::size_t>(length), file) != static_cast<std::size_t>(length)) {
            Report(*this, kErrorCannotOpen, "Error: Unable to open file <%s>. Code %s.\n",
                   {localPath, std::strerror(errno)});
            result = 0;
            break;
        }
        lastLength = length;
        StepProgress(*device);
        // Measured before the block goes out, so 10000 bytes show 0, 40 and 81. The size cannot be
        // 0 here.
        const int percent = static_cast<int>(sent * 100 / size);
        trace("Progress = %i\n", percent);
        const int answer = SendFileBlock(block, count, static_cast<int>(sent), length, data.data(), devicePath);
        if (answer > 0) {
            trace("SendFile: Block %i of %i ok", block, count);
            trace("\n");
            result = 1;
        } else {
            if (answer == 0 && device->run.s_bCancel && bPortClosed == 0) {
                // Cancelled by the client under the block: the unit is not at fault.
            } else if (answer == 0) {
                Report(*this, kErrorNoAnswer, "Error: No answer from instrument.\n", {});
            } else {
                const std::string code = std::to_string(answer);
                Report(*this, kErrorSendingFile, "Error sending file (SendFile) <%s>. Code %s.\n",
                       {localPath, code.c_str()});
            }
            result = 0;
            // A length of 0 ends the loop after a failed block. `sent` still grows below, so for a
            // failed last block it reaches the size, and the result set to 0 above is what records
            // the failure.
            lastLength = 0;
        }
        trace.Progress(percent);
        sent += static_cast<std::uintmax_t>(length);
    }
    // A send cut short by the cancel flag left a partial copy: never a success.
    if (sent < size)
        result = 0;
    StepProgress(*device);
    // Adding a whole block carries a completed file past its size, and the minimum brings that
    // back to 100. After a stop at 4096 of 100000 bytes it shows 8.
    trace.Progress(static_cast<int>(std::min<std::uintmax_t>(100, (sent + kSendBlock) * 100 / size)));
    std::fclose(file);
    trace("Time in seconds: %lld\n", static_cast<long long>(Clock::nowSeconds() - start));
    // The comparison is made only for a completely sent file. The 2 makes PutFile or
    // SendFilesToDevice send the file again.
    if (result == 1 && device->VerifyFileOnDevice(devicePath, localPath) == 2)
        result = 2;
    return result;
}

// Just the 2 for differing digests is repeated here. A 0 ends at once, and so does a fourth
// mismatch; both come back as 0.
int CZudiruvOperations::PutFile(const char* localPath, char* devicePath, ZudiruvFileProgress progress)
{
    if (!devicePath || !localPath || !AcceptDevicePath(Protocol, devicePath))
        return 0;
    int r = 2;
    for (int attempt = 0; attempt < kTransferTries && r == 2; ++attempt)
        r = Protocol.SendFile(this, localPath, devicePath, progress);
    return r == 1 ? 1 : 0;
}

// Asks for the digest of the unit's copy first and sends the file when the copy is missing or
// different. An equal copy returns 1 with nothing sent.
int CZudiruvOperations::SynchFile(const char* localPath, char* devicePath, ZudiruvFileProgress progress)
{
    if (!devicePath || !localPath || !AcceptDevicePath(Protocol, devicePath))
        return 0;
    StepProgress(*this);
    char text[400];
    std::snprintf(text, sizeof text, "Transmit/Verify File: %s", devicePath);
    if (progress)
        progress(run.s_nProgress, text);
    ToBackslashes(devicePath);
    const std::string command = std::string("zudiruv_exists ") + devicePath + "\r";
    int result = 0;
    bool send = false;
    // The question is put up to six times, as long as no usable answer comes. If none does, the
    // result is 0 and the file is not sent, because the state of the copy is unknown.
    for (int attempt = 0; attempt < kSynchTries && !send; ++attempt) {
        Protocol.SendString(command.c_str());
        const int code = Protocol.WaitFor(4, 0);
        Clock::sleepMs(2);
        if (code != 100) {
            result = 0;
            continue;
        }
        const char* reply = Protocol.ReplyBuffer.data();
        if (const char* yes = std::strstr(reply, "YES")) {
            if (CompareDigest(yes, localPath) == 1) {
                ClearReply(Protocol);
                return 1;
            }
            send = true;
        } else if (std::strstr(reply, "NO")) {
            send = true;
        } else {
            // An answer with neither word tells nothing about the copy: ask again, and never
            // count it as equal.
            result = 0;
        }
        ClearReply(Protocol);
    }
    if (!send)
        return result;
    if (Protocol.DebugMessageHandler) {
        Protocol.DebugMessageHandler(devicePath);
        Protocol.DebugMessageHandler("                                WRITE\n");
    }
    int sent = PutFile(localPath, devicePath, progress);
    // PutFile already makes up to four attempts for differing digests, so this second call allows
    // up to eight sends. It also gives a transfer that broke off one more chance.
    if (sent == 0)
        sent = PutFile(localPath, devicePath, progress);
    return sent;
}

// Both paths must end in "/", because names are appended directly, and `folder` must begin with
// `root`. An empty folder gives 1, and the first entry that fails ends the walk with 0.
int CZudiruvOperations::SynchFolder(const char* folder, const char* root, ZudiruvFileProgress progress)
{
    namespace fs = std::filesystem;
    if (!folder || !root)
        return 0;
    const std::string current = folder;
    const std::string rootText = root;
    std::error_code error;
    fs::directory_iterator listing(fs::u8path(current), error);
    if (error)
        return 0;
    std::vector<fs::directory_entry> entries(begin(listing), end(listing));
    std::sort(entries.begin(), entries.end());
    int result = 1;
    for (const auto& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name[0] == '.')
            continue;
        if (entry.is_directory(error)) {
            result = SynchFolder((current + name + "/").c_str(), root, progress);
        } else {
            if (current.compare(0, rootText.size(), rootText) != 0)
                return 0;
            // What follows the root becomes the device folder. With root "data/" and current
            // "data/JOBS/", the file A.TXT goes to "/JOBS/A.TXT", which SynchFile turns into
            // "\JOBS\A.TXT".
            std::string relative = current.substr(rootText.size());
            if (relative.size() > 297)
                return 0;
            if (Protocol.DebugMessageHandler) {
                Protocol.DebugMessageHandler(relative.c_str());
                Protocol.DebugMessageHandler(name.c_str());
                Protocol.DebugMessageHandler("\n");
            }
            std::string devicePath = "/" + relative + name;
            const std::string localPath = current + name;
            result = SynchFile(localPath.c_str(), devicePath.data(), progress);
        }
        if (result == 0)
            break;
    }
    return result;
}

// 0 means either that the file is missing or that the run was cancelled. A caller that treats a
// missing file as new must look at run.s_bCancel afterwards, as SearchNew does.
int CZudiruvOperations::FileExists(const char* localPath)
{
    if (run.s_bCancel) {
        Protocol.SendString("STOP\r");
        return 0;
    }
    return localPath && FileExistsUtf8(localPath) ? 1 : 0;
}

// Tells just whether a copy is there; its digest is not compared. A refused path, a cancel and a
// missing answer look the same as an absent file.
int CZudiruvOperations::FileExistsOnDevice(const char* folder, const char* fileName)
{
    if (run.s_bCancel) {
        Protocol.SendString("STOP\r");
        return 0;
    }
    if (!folder || !fileName)
        return 0;
    const std::string path = std::string(folder) + "\\" + fileName;
    if (!AcceptDevicePath(Protocol, path.c_str()))
        return 0;
    Protocol.SendString(("zudiruv_exists " + path + "\r").c_str());
    Protocol.WaitFor(10, 0);
    Clock::sleepMs(2);
    if (run.s_bCancel) {
        Protocol.SendString("STOP\r");
        return 0;
    }
    // The wait's code is not used: the word "YES" in the buffer decides, and an empty buffer
    // counts as not found.
    const int found = !Protocol.ReplyBuffer.empty() && std::strstr(Protocol.ReplyBuffer.data(), "YES") ? 1 : 0;
    ClearReply(Protocol);
    return found;
}
