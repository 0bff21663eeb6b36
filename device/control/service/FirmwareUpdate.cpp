// Firmware update: a network unit takes an archive in its file system; every other unit is put
// into its boot manager and written over framed packets, from a binary image in sectors or from a
// HEX firmware file in device address ranges. A failed block is a failed update: nothing after it
// is sent, and a partial image is never reported as success; an image larger than the unit's flash
// is refused before the unit leaves its firmware.
#include "control/FirmwareHex.h"
#include "control/FirmwareImage.h"
#include "control/ModelTable.h"
#include "control/StepTrace.h"
#include "control/UsbRate.h"
#include "object/ErrorCatalogue.h"
#include "object/ErrorReport.h"
#include "object/ZudiruvOperations.h"
#include "util/Clock.h"
#include "util/MakePath.h"
#include "util/CLocaleScope.h"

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
namespace fs = std::filesystem;

namespace {

// Serves both as the size that picks a sector and as the address every sector's window starts at:
// a block is addressed from 0x8000 up, whichever sector it belongs to.
constexpr int kSectorSize = 0x8000;
// Divides the sector size evenly, 128 blocks to a sector, so a block never runs across a sector's
// edge and one sector code fits all its bytes.
constexpr int kImageBlock = 256;
// A HEX range that covers this device address is followed by a '*' packet carrying its length,
// capped at kMaxRangeEnd.
constexpr std::uint32_t kRangeEndAddress = 0x9D006000;
constexpr std::uint32_t kMaxRangeEnd = 0x30000;
constexpr int kHexBytesPerBlock = 10999; // HEX text of about one written block of 4,096 bytes
constexpr const char* kUpdateFolder = "/tmp/update";

// 460800 gives 57600 and any other rate gives 460800, so a unit at 9600 is tried at 460800 next.
int AlternativeRate(const CMeasuringProtocol& p)
{
    return p.nActualBaudRate == 460800 ? 57600 : 460800;
}

bool Identify(CMeasuringProtocol& p)
{
    return p.IdentifyModel() != 0;
}

// Identifies at the current rate, then once at the alternative rate.
void IdentifyEitherRate(CMeasuringProtocol& p)
{
    // A port already marked closed skips the first try and goes straight to reopening.
    if (p.bPortClosed == 0 && Identify(p))
        return;
    p.ClosePort();
    if (p.OpenPort(p.nPortNumber, AlternativeRate(p)) != 1) {
        p.bPortClosed = 1;
        return;
    }
    Identify(p);
}

// After a restart: identify, else try the rates of the family one after the other.
void Reconnect(CMeasuringProtocol& p, bool opened)
{
    // Without an open port no rate is worth trying; the mark tells later calls that there is no
    // connection.
    if (!opened) {
        p.bPortClosed = 1;
        return;
    }
    p.bPortClosed = 0;
    if (Identify(p))
        return;
    // The first rate that identifies the unit wins, so the order matters. The mark is cleared
    // before each try, so that one left by a failed rate does not carry over to the next. When
    // none answers, the caller gets no sign of it from here.
    for (const int rate : {1250000, 460800, 57600, 9600, 921600, 1000000}) {
        p.bPortClosed = 0;
        TryUsbRate(p, rate);
        if (Identify(p))
            return;
    }
}

// Restart packet, five seconds for the instrument to come up, the port opened again.
bool Restart(CMeasuringProtocol& p)
{
    // The answer to the packet does not count: only the reopened port decides the result. The wait
    // must come before reopening, as the unit is still starting.
    p.SendPacket('%', 0, 0, 0, nullptr, 3000);
    Clock::sleepMs(5000);
    p.ClosePort();
    return p.OpenPort(p.nPortNumber, p.nActualBaudRate) == 1;
}

// Swaps the file name and keeps the folder: "/fw/unit.bin" gives "/fw/bootrom.bin", and a bare
// "unit.bin" gives "bootrom.bin" in the working folder.
std::string BootromBeside(const std::string& path)
{
    return (fs::u8path(path).parent_path() / "bootrom.bin").string();
}

// Sectors are lettered from 'F': offset 0x7F00 is still 'F', 0x8000 is 'G', 0x12345 is 'H'.
// Subtracting 'F' gives the sector number back, for the messages and for the list of erased
// sectors.
char SectorCode(long offset)
{
    return static_cast<char>('F' + offset / kSectorSize);
}

// Writes the image read whole, which fits the flash: its sectors erased as the blocks reach them,
// the first block last.
int WriteBinaryImage(CMeasuringProtocol& p, const std::vector<std::uint8_t>& image, long size, StepTrace& step)
{
    CZudiruvOperations& device = *p.Owner;
    const long end = static_cast<long>(image.size());
    // Rounded up, so a last sector that is only partly filled has its entry too: 0x8001 bytes make
    // two sectors.
    std::vector<bool> erased(static_cast<std::size_t>((end + kSectorSize - 1) / kSectorSize));
    bool failed = false;
    // Starts at the second block. That block lies in sector 'F' as well, so the pass erases this
    // sector before the first block is sent at the end. Erasing it later would wipe blocks already
    // written.
    for (long offset = kImageBlock; offset < end; offset += kImageBlock) {
        const char code = SectorCode(offset);
        const auto sector = static_cast<std::size_t>(code - 'F');
        if (!erased[sector]) {
            // EraseFlashSector reports a missing answer itself, so none is reported here.
            if (!p.EraseFlashSector(static_cast<std::uint8_t>(code))) {
                failed = true;
                break;
            }
            erased[sector] = true;
        }
        const long got = std::min<long>(kImageBlock, end - offset);
        const long long percent = static_cast<long long>(offset) * 100 / std::max(size, 1L);
        step("Progress = %lli\n", percent);
        device.run.s_nProgress = static_cast<int>(percent);
        // The position inside the sector, moved to the window at 0x8000: offset 0x18200 has code
        // 'I' and address 0x8200.
        const auto address = static_cast<std::uint32_t>(kSectorSize + offset % kSectorSize);
        if (p.SendPacket('"', static_cast<std::uint8_t>(code), address, static_cast<std::uint16_t>(got),
                         image.data() + offset, 6000)) {
            step("Sector fs%i Address 0x%lX-0x%lX ok\n", code - 'F', static_cast<unsigned long>(address),
                 static_cast<unsigned long>(address + got - 1));
        } else {
            step("Error: No answer from instrument\n");
            Report(p, err::NoAnswer);
            failed = true;
            break;
        }
        step.Progress(device.run.s_nProgress);
    }
    // The first block makes the image bootable: it goes last, and only after a complete image.
    if (failed) {
        step("Transmission error, first block not written\n");
        return 0;
    }
    // The loop shows the offset at which a block starts, so it stops short of 100. For 1,000 bytes
    // its last value is 76; here (1000 + 256) * 100 / 1000 gives 125, cut to 100.
    const long long percent = std::min<long long>(100, (static_cast<long long>(end) + kImageBlock) * 100 / std::max(size, 1L));
    step("Progress = %lli\n", percent);
    device.run.s_nProgress = static_cast<int>(percent);
    const long got = std::min<long>(kImageBlock, end);
    const bool first = got > 0
        && p.SendPacket('"', 'F', kSectorSize, static_cast<std::uint16_t>(got), image.data(), 6000) != 0;
    if (first) {
        step("Sector fs%i Address 0x%lX-0x%lX ok\n", 0, static_cast<unsigned long>(kSectorSize),
             static_cast<unsigned long>(kSectorSize + got - 1));
        step("Command ok\n");
    } else {
        step("Error: No answer from instrument");
        Report(p, err::NoAnswer);
    }
    step.Progress(device.run.s_nProgress);
    return first ? 1 : 0;
}

// Writes the sections of a HEX firmware file; false after the first unanswered block.
bool WriteHexSections(CMeasuringProtocol& p, const HexFirmware& hex, const HexLimits& limits, long fileSize,
                      StepTrace& step)
{
    CZudiruvOperations& device = *p.Owner;
    // The estimated number of blocks, for the progress only: a file of 1,099,900 bytes counts as
    // 100 blocks, and each block sent moves the display by one percent.
    const long perBlock = std::max(1L, fileSize / kHexBytesPerBlock); // small files: never a division by 0
    int written = 0;
    for (const FirmwareSection& section : hex.sections) {
        for (const FirmwareRange& range : section.ranges) {
            const int length = range.last - range.start;
            // An empty range is passed over whole, without its '*' packet.
            if (length <= 0)
                continue;
            bool failed = false;
            // The loop runs over the range's length while each block is cut at the buffer's end,
            // so the buffer must reach past every position visited, and blockSize must be above 0
            // for the loop to advance.
            for (int position = 0; position < length && !failed; position += limits.blockSize) {
                const int size = std::min(limits.blockSize, static_cast<int>(range.buffer.size()) - position);
                const std::uint8_t* block = range.buffer.data() + position;
                // A block of nothing but 0xFF is not sent. It is not counted either, so the
                // progress follows the blocks that really go out.
                if (std::all_of(block, block + size, [](std::uint8_t b) { return b == 0xFF; }))
                    continue;
                ++written;
                // The divisor is an estimate, so more blocks than expected may be sent; the limit
                // keeps the display at 100.
                device.run.s_nProgress = std::min(100, static_cast<int>(written * 100L / perBlock));
                step("Progress = %i\n", device.run.s_nProgress);
                const std::uint32_t address = range.target + static_cast<std::uint32_t>(position);
                if (p.SendPacket('(', static_cast<std::uint8_t>(section.device), address, static_cast<std::uint16_t>(size),
                                 block, 6000)) {
                    step("Sector fs%i Address 0x%X-0x%X ok\n", section.device, address,
                         address + static_cast<std::uint32_t>(size) - 1);
                } else {
                    step("Error: No answer from instrument");
                    Report(p, err::NoAnswer);
                    failed = true;
                }
                step.Progress(device.run.s_nProgress);
            }
            // Leaves the remaining ranges and sections unsent. The caller still has to restart the
            // unit, which FinishHexFirmware does.
            if (failed) {
                step("Transmission error, no response from device!\r");
                return false;
            }
            step("All lines OK. All data written to Controller!\r");
            // Sent only once all blocks of the range are answered. The length goes in the address
            // field: 0x1000 is sent as it is, 0x40000 as 0x30000. Its answer does not change the
            // result.
            if (range.target <= kRangeEndAddress && kRangeEndAddress <= range.spanEnd)
                p.SendPacket('*', static_cast<std::uint8_t>(section.device),
                             std::min<std::uint32_t>(static_cast<std::uint32_t>(length), kMaxRangeEnd), 0, nullptr, 4000);
        }
    }
    return true;
}

// After the sections: restart, "FWUPDATE", the resource folder, the boot manager once more and a
// last restart. A damaged file or a failed block only restarts and reconnects.
int FinishHexFirmware(CMeasuringProtocol& p, const HexFirmware& hex, bool written, StepTrace& step)
{
    CZudiruvOperations& device = *p.Owner;
    // The restart comes first in both cases, so that a failed update does not leave the unit
    // waiting in its boot manager.
    const bool opened = Restart(p);
    if (!written) {
        Reconnect(p, opened);
        return 0;
    }
    if (opened) {
        // Five more seconds on top of those in Restart, before the new firmware is first
        // addressed.
        Clock::sleepMs(5000);
        IdentifyEitherRate(p);
    } else {
        p.bPortClosed = 1;
    }
    p.SendAndWait("FWUPDATE\r", 0, 3, 1);
    // Stays 1 unless the unit synchronises its resource folder; then that call's return value
    // becomes the result of the whole update.
    int result = 1;
    if (p.Caps.firmwareSyncsFolder)
        result = device.SynchFolder(hex.resourceFolder.c_str(), hex.resourceFolder.c_str(), nullptr);
    // A fixed value, whatever the block count had reached, because two more steps follow: the boot
    // manager and the last restart.
    device.run.s_nProgress = 95;
    step.Progress(95);
    p.SendAndWait("BOOTROM\r", 0, 3, 1);
    Clock::sleepMs(1000);
    p.ClosePort();
    if (p.OpenPort(p.nPortNumber, p.nActualBaudRate) == 1)
        IdentifyEitherRate(p);
    else
        p.bPortClosed = 1;
    // Restart runs first, as the argument, and its outcome tells Reconnect whether there is a port
    // to work on. A failed reconnection leaves the result as it is.
    Reconnect(p, Restart(p));
    return result;
}

} // namespace

// Asks the boot manager for its information block and takes the version from its text. `report`
// only decides whether a missing answer is reported: callers pass 0 while they search for the rate
// and 1 for the final check. A block without "Version " returns 0 unreported and leaves the old
// number standing.
int CMeasuringProtocol::QueryFirmwareVersion(int report)
{
    if (!SendPacket(' ', 0, 0, 0, nullptr, 2000)) {
        if (report) {
            if (DebugMessageHandler)
                DebugMessageHandler("GET_VERSION Error\n");
            kandrel::Report(*this, err::NoAnswer);
        }
        return 0;
    }
    char text[kandrel::kBootInfoSize] = {};
    // One byte less than the buffer, which starts zeroed, so the text always ends with a 0 for the
    // string searches below.
    std::memcpy(text, BootInfoBlock.data(), kandrel::kBootInfoSize - 1);
    if (DebugMessageHandler)
        DebugMessageHandler(text);
    const char* version = std::strstr(text, "Version ");
    if (!version)
        return 0;
    const char* blank = std::strchr(version, ' ');
    std::string digits;
    // Collects up to five characters other than blanks, which may take in the start of the next
    // word: "Version 1.23 Jan" gives "1.23J". The conversion stops at the letter and still reads
    // 1.23.
    for (const char* c = blank; c && *c && digits.size() < 5; ++c)
        if (*c != ' ')
            digits += *c;
    {
        // atof follows the locale's decimal sign; where that is a comma, "1.23" would be read as 1
        // and become version 100.
        const kandrel::CLocaleScope cLocale;
        // The version in hundredths. The small addition makes up for binary rounding before the
        // cut: 1.15 * 100 comes out just below 115 and would otherwise become 114.
        nFirmwareVersion = static_cast<int>(std::atof(digits.c_str()) * 100.0 + 1e-9);
    }
    // Has to follow the assignment, since the capabilities are resolved with the new version
    // number.
    ResolveCapabilities();
    return 1;
}

// Erases one sector, chosen by its code alone; the address is the same for all of them. A missing
// answer is reported here, so callers only need to stop.
int CMeasuringProtocol::EraseFlashSector(std::uint8_t code)
{
    if (!SendPacket('!', code, kSectorSize, 0, nullptr, 6000)) {
        kandrel::Report(*this, err::NoAnswer);
        return 0;
    }
    if (DebugMessageHandler) {
        char text[64];
        std::snprintf(text, sizeof text, "Sector fs%i erased\n", code - 'F');
        DebugMessageHandler(text);
    }
    return 1;
}

// Fills `image` and returns 1 only when the file may be written; it judges by the Caps and model
// text already known. After a refusal `image` may be partly filled, and WriteFirmware relies on
// its HEX marker then.
int CMeasuringProtocol::ReadFirmwareFile(const char* path, FirmwareImage& image)
{
    CZudiruvOperations& device = *Owner;
    // No file dialog in the library: an empty path is a cancelled choice.
    if (!path || !*path)
        return 0;
    const std::string file = path;
    const std::string name = fs::u8path(file).filename().string();
    if (!HasExtension(file, ".bin")) {
        kandrel::Report(*this, err::FirmwareExtension);
        return 0;
    }
    // Compares seven letters without regard to case, so "BootROM_2.bin" is refused as well as
    // "bootrom.bin".
    if (strncasecmp(name.c_str(), "bootrom", 7) == 0) {
        kandrel::Report(*this, err::FirmwareIsBootrom);
        return 0;
    }
    StepTrace step(device, nullptr);
    const std::string bootrom = BootromBeside(file);
    if (std::FILE* rom = std::fopen(bootrom.c_str(), "rb")) {
        // A boot-ROM image beside the firmware: this is not a firmware folder to write from.
        std::fclose(rom);
        return 0;
    }
    // The normal course: no boot-ROM image lies beside the firmware, so this trace line does not
    // mean that the update failed.
    step("Can't open file %s, error = %s\n", bootrom.c_str(), std::strerror(errno));
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) {
        kandrel::Report(*this, err::FileNotFoundColonCode, {file.c_str(), std::strerror(errno)});
        return 0;
    }
    std::error_code sizeError;
    const auto size = static_cast<long>(fs::file_size(fs::u8path(file), sizeError));
    if (sizeError) {
        step("get file size of file %s failed, error = %s\n", file.c_str(), sizeError.message().c_str());
        std::fclose(in);
        return 0;
    }
    step(" Write Firmware: %s\n", file.c_str());
    image.size = size;
    // Kept with the image because Caps is resolved again in the boot manager before writing, and
    // the blocks must be cut with the limits the sections were read with.
    image.limits = Caps.flash;
    image.hex = ReadHexFirmware(file, image.limits);
    // Traces and reports the reason and returns 0, so that a refusal can be written as one return
    // expression.
    const auto refuse = [&](const std::string& reason) {
        step("%s\n", reason.c_str());
        kandrel::Report(*this, err::InputFileUnreadable, {file.c_str(), reason.c_str()});
        return 0;
    };
    // A file marked as HEX is settled in this branch, accepted or refused; it never falls through
    // to the binary image.
    if (image.hex.marker) {
        std::fclose(in);
        step("Firmware\r");
        const HexFirmware& hex = image.hex;
        if (hex.errorNumber == 0x1305) {
            step("%s", hex.failure.c_str());
            kandrel::Report(*this, err::AddressRanges);
            return 0;
        }
        if (hex.errorNumber == 0x1112) {
            step("%s", hex.failure.c_str());
            kandrel::Report(*this, err::FirmwareMemory, {hex.errorDevice.c_str(), hex.errorAddress.c_str()});
            return 0;
        }
        // The reader's own failure goes first. The sections are only examined when the file was
        // read without one.
        const std::string fault = hex.failure.empty() ? HexFirmwareFault(hex) : hex.failure;
        return fault.empty() ? 1 : refuse(fault);
    }
    step("No HEX file found, update with binary file");
    // Read as far as the flash reaches: a longer image is refused by its size below.
    image.binary.resize(static_cast<std::size_t>(std::clamp(size, 0L, static_cast<long>(Caps.imageFlash))));
    const std::size_t got = std::fread(image.binary.data(), 1, image.binary.size(), in);
    const int readError = std::ferror(in);
    std::fclose(in);
    if (got != image.binary.size() || readError) {
        // A short read without a stream error has no error code of its own, so EIO supplies the
        // message.
        kandrel::Report(*this, err::UnableToOpenFile, {file.c_str(), std::strerror(readError ? errno : EIO)});
        return 0;
    }
    // Gets the length of the whole file, not of the part read. With a flash of 262,144 bytes, a
    // file of 300,000 is read to 262,144 and refused here by its size.
    const std::string fault = BinaryImageFault(image.binary, size, Caps, device.identity.s_pModel);
    return fault.empty() ? 1 : refuse(fault);
}

// Needs an image ReadFirmwareFile accepted and a unit in its boot manager. The HEX way ends in a
// restart even when a block failed; the binary way leaves the restart to the caller.
int CMeasuringProtocol::WriteFirmwareImage(const FirmwareImage& image, ZudiruvFileProgress progress)
{
    CZudiruvOperations& device = *Owner;
    device.run.s_nProgress = 0;
    StepTrace step(device, progress);
    if (!image.hex.marker)
        return WriteBinaryImage(*this, image.binary, image.size, step);
    const bool written = WriteHexSections(*this, image.hex, image.limits, image.size, step);
    return FinishHexFirmware(*this, image.hex, written, step);
}

int CMeasuringProtocol::WriteFirmware(const char* path, ZudiruvFileProgress progress)
{
    // Reset here too, as a refused file never reaches WriteFirmwareImage and would leave the
    // progress of an earlier run.
    Owner->run.s_nProgress = 0;
    FirmwareImage image;
    if (ReadFirmwareFile(path, image))
        return WriteFirmwareImage(image, progress);
    // Called with the unit in its boot manager: a HEX file it cannot take restarts the unit all the same.
    if (image.hex.marker) {
        StepTrace step(*Owner, progress);
        // Passing false skips the finishing steps and only restarts and reconnects.
        FinishHexFirmware(*this, image.hex, false, step);
    }
    return 0;
}

// Sends an archive to a network unit, or judges the file, brings the unit into its boot manager at
// a rate it answers, and writes the image. Returns 1 on success. A refused file returns before the
// port is reopened or a command is sent.
int CZudiruvOperations::FirmwareUpdate(int port, const char* path, ZudiruvFileProgress progress)
{
    CMeasuringProtocol& p = Protocol;
    StepTrace step(*this, progress);
    step("Actual Model: %s\n", identity.s_pModel);
    step("Zudiruv_Firmware Update: %s\n", path ? path : "");
    const bool bootManager = p.Caps.bootManager;
    if (!path || !*path)
        return 0;

    if (const char* archive = p.Caps.firmwareArchive) {
        // The unit installs what it is given once it quits: a file that is no archive never goes.
        if (const std::string fault = ArchiveFault(path); !fault.empty()) {
            step("%s\n", fault.c_str());
            kandrel::Report(p, err::InputFileUnreadable, {path, fault.c_str()});
            return 0;
        }
        char target[300];
        std::snprintf(target, sizeof target, "%s/%s", kUpdateFolder, archive);
        const std::string mkdir = std::string("zudiruv_mkdir ") + kUpdateFolder + "\r";
        // Each step runs only after the one before it returned 1, so "quit", which starts the
        // installation, is never sent after a failed transfer.
        const bool folder = p.SendCommand(mkdir.c_str()) == 1;
        const bool sent = folder && PutFile(path, target, progress) == 1;
        return sent && p.SendCommand("quit\r") == 1 ? 1 : 0;
    }

    // The file is judged whole before the unit leaves its firmware: a file that cannot be written
    // leaves the unit as it was.
    FirmwareImage image;
    if (!p.ReadFirmwareFile(path, image)) {
        step("Firmware file refused, the instrument keeps its firmware\n");
        return 0;
    }
    const int alternative = AlternativeRate(p);
    if (p.OpenPort(port, p.nActualBaudRate) != 1) {
        p.bPortClosed = 1;
        step("Port Error\n");
        return 0;
    }
    if (!bootManager) {
        // The answer to the first GV is ignored; the second decides whether the unit talks at this
        // rate. Without an answer the port is opened at the alternative rate and asked again.
        p.SendString("  \r");
        Clock::sleepMs(300);
        p.SendAndWait("GV\r", 0, 3, 0);
        Clock::sleepMs(300);
        if (p.SendAndWait("GV\r", 0, 3, 0) == 0) {
            if (p.OpenPort(port, alternative) != 1) {
                p.bPortClosed = 1;
                step("Port Error\n");
                return 0;
            }
            p.SendString("  \r");
            Clock::sleepMs(300);
            p.SendAndWait("GV\r", 0, 3, 0);
        }
        step("%s\n", linkSettings.s_RxBuffer);
        // The receive buffer holds the last GV answer. A unit that already names its boot manager
        // is not sent BOOTROM again.
        if (!kandrel::models::NamesBootManager(linkSettings.s_RxBuffer)) {
            p.SendAndWait("BOOTROM\r", 0, 3, 1);
            Clock::sleepMs(500);
            // The number belonged to the firmware just left, so the capabilities are resolved
            // without it before the boot manager is asked.
            p.nFirmwareVersion = 0;
            p.ResolveCapabilities();
            if (!p.QueryFirmwareVersion(0)) {
                const int rate = p.nActualBaudRate;
                // The boot manager may answer at another rate than the firmware did: from 1250000,
                // 921600 or 57600 the next try is 460800, from any other rate the one the
                // capabilities name.
                const int next = (rate == 1250000 || rate == 921600 || rate == 57600) ? 460800
                                                                                      : p.Caps.bootRateAfterUpdate;
                const bool answered = p.OpenPort(port, next) == 1 && p.QueryFirmwareVersion(0);
                if (!answered) {
                    Clock::sleepMs(300);
                    // The last rate to try is only opened here; whether the unit answers at it
                    // shows in the reporting query below.
                    if (p.OpenPort(port, 9600) != 1) {
                        p.bPortClosed = 1;
                        return 0;
                    }
                }
            }
        }
    }
    p.nFirmwareVersion = 0;
    p.ResolveCapabilities();
    // No block is sent unless the boot manager answers this query, which also resolves the
    // capabilities for the steps after writing.
    const int result = p.QueryFirmwareVersion(1) ? p.WriteFirmwareImage(image, progress) : 0;
    // From here on the result is settled: the reboot is tried after a failed writing too, and its
    // own failure is only traced and reported.
    if (!p.Caps.rebootsAfterFirmware)
        return result;
    if (p.Caps.rebootPacket) {
        if (p.SendPacket('%', 0, 0, 0, nullptr, 5000)) {
            Clock::sleepMs(3000);
        } else {
            step("REBOOT Error\n");
            kandrel::Report(p, err::NoAnswer);
        }
    }
    return result;
}

// Reads the model texts of a firmware file and of the boot ROM beside it without using the unit.
// Each buffer given must hold 51 bytes; either may be null. Both are emptied first, so a failure
// does not leave old text in them.
int CZudiruvOperations::GetFileFirmwareVersion(const char* path, char* model, char* bootrom)
{
    run.s_nProgress = 0;
    if (model)
        model[0] = 0;
    if (bootrom)
        bootrom[0] = 0;
    if (!path || !*path)
        return 0;
    const std::string file = path;
    if (!HasExtension(file, ".bin")) {
        kandrel::Report(Protocol, err::FirmwareExtension);
        return 0;
    }
    StepTrace step(*this, nullptr);
    const std::string rom = BootromBeside(file);
    std::error_code error;
    const auto romSize = fs::file_size(fs::u8path(rom), error);
    // A missing or empty boot ROM is no error: its text stays empty and the result is still 1.
    const bool haveRom = !error && romSize > 0;
    if (!haveRom)
        step("Can't open file %s, error = %s\n", rom.c_str(), error.message().c_str());
    // Reads the 50-byte model text at offset 768.
    const auto readText = [](const std::string& from, char* out) {
        std::FILE* f = std::fopen(from.c_str(), "rb");
        if (!f)
            return false;
        // One byte more than is read, so the text always ends with a 0. A file shorter than 768
        // bytes gives an empty text and still counts as read; only a failed opening returns false.
        char text[51] = {};
        if (std::fseek(f, 768, SEEK_SET) == 0)
            std::fread(text, 1, 50, f);
        std::fclose(f);
        if (out)
            std::memcpy(out, text, sizeof text);
        return true;
    };
    if (!fs::exists(fs::u8path(file)))
        return 0;
    step(" Check Firmware Version: %s\n", file.c_str());
    char text[51] = {};
    if (!readText(file, text)) {
        kandrel::Report(Protocol, err::UnableToOpenFile, {file.c_str(), std::strerror(errno)});
        return 0;
    }
    step("Model = %s\n", text);
    if (model)
        std::memcpy(model, text, sizeof text);
    if (haveRom) {
        // Reuses the buffer; readText copies all 51 bytes, so nothing of the model text remains
        // behind a shorter one.
        if (!readText(rom, text)) {
            kandrel::Report(Protocol, err::UnableToOpenFile, {rom.c_str(), std::strerror(errno)});
            return 0;
        }
        step("Bootrom = %s\n", text);
        if (bootrom)
            std::memcpy(bootrom, text, sizeof text);
    }
    return 1;
}
