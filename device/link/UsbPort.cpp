// USB instruments behind the FTDI D2XX driver library.
#include "link/Transports.h"

#include "link/InstrumentProtocol.h"
#include "link/FtdiLibrary.h"
#include "link/LinkDebug.h"
#include "util/Clock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kandrel {
namespace {

// Finds an FTDI device, sets it up and carries the protocol's bytes through the driver library.
// OpenUsbPort searches unless index and handle are both still held, then applies the settings;
// reads, waits and writes afterwards work on p.hFtdi until CloseUsb clears it. Driver functions
// come from a table whose entries may be null, so they are tested before use. WaitUsb and the
// protocol share the receive block, and nUsbReadTimeoutMs remembers the read time-out last set so
// that it is not set again needlessly.
constexpr int kErrorOldDriver = 0x120A;
constexpr std::uint32_t kUsbWriteTimeoutMs = 2000;
constexpr int kErrorNoUsbDevice = 0x120B;
constexpr const char* kNoUsbDeviceText =
    "Error: Unable to find the instrument on USB Port.\nMake sure that the power of instrument is switched on "
    "and the USB cable is connected.\nThen press OK and Connect button.\n";

void ReportNoDevice(CInstrumentProtocol& p)
{
    if (p.bQuietOpen != 1)
        p.ReportError(kErrorNoUsbDevice, kNoUsbDeviceText, nullptr);
}

// Searches the attached devices: the first whose description names the instrument, else the
// first one that answers at all.
bool FindDevice(CInstrumentProtocol& p)
{
    const FtdiEntryPoints& ft = Ftdi();
    std::uint32_t count = 0;
    if (!ft.ListDevices || ft.ListDevices(&count, nullptr, kFtListNumberOnly) != kFtOk) {
        ReportNoDevice(p);
        return false;
    }
    int fallback = -1;
    std::string fallbackDescription;
    // With device 0 described as "Adapter" and device 1 as "Zudiruv X", 0 becomes the fallback and
    // is closed, then 1 matches and returns with its handle still open. Devices that do not open
    // are skipped.
    for (int index = 0; index < static_cast<int>(count); ++index) {
        FtHandle handle = nullptr;
        FtEepromTexts texts;
        if (!OpenDescribedFtdiDevice(index, handle, texts))
            continue;
        LinkDebugF("Found device %i '%s'", index, texts.Description);
        if (std::strstr(texts.Description, "Zudiruv")) {
            p.hFtdi = handle;
            p.nUsbDeviceIndex = index;
            p.nPortNumber = 0;
            return true;
        }
        if (fallback < 0) {
            fallback = index;
            // Copied because texts ends with this pass of the loop.
            fallbackDescription = texts.Description;
        }
        CloseFtdiDevice(handle);
    }
    if (fallback < 0) {
        ReportNoDevice(p);
        return false;
    }
    LinkDebugF("Connect to fallback device %i '%s'", fallback, fallbackDescription.c_str());
    FtHandle handle = nullptr;
    // The fallback was closed during the search, so it has to be opened again by its index; it may
    // have been unplugged since.
    if (!ft.Open || ft.Open(fallback, &handle) != kFtOk || !handle) {
        ReportNoDevice(p);
        return false;
    }
    p.hFtdi = handle;
    p.nUsbDeviceIndex = fallback;
    p.nPortNumber = 0;
    return true;
}

void Configure(CInstrumentProtocol& p)
{
    const FtdiEntryPoints& ft = Ftdi();
    FtHandle h = p.hFtdi;
    const auto rate = static_cast<std::uint32_t>(p.nActualBaudRate);
    // Results are not checked: a device that refuses a setting still gets the rest.
    if (ft.SetBaudRate)
        ft.SetBaudRate(h, rate);
    if (ft.SetDataCharacteristics)
        ft.SetDataCharacteristics(h, kFtBits8, kFtStopBits1, kFtParityNone);
    // At 9600 baud the line runs without flow control, at other rates with RTS/CTS.
    if (ft.SetFlowControl)
        ft.SetFlowControl(h, rate == 9600 ? kFtFlowNone : kFtFlowRtsCts, 0, 0);
    if (ft.SetTimeouts)
        ft.SetTimeouts(h, 5000, kUsbWriteTimeoutMs);
    // Has to follow each change of the driver's read time-out, because WaitUsb compares against
    // it.
    p.nUsbReadTimeoutMs = 5000;
    if (ft.SetResetPipeRetryCount)
        ft.SetResetPipeRetryCount(h, 200);
    if (ft.SetLatencyTimer)
        ft.SetLatencyTimer(h, 2);
    // The driver takes transfer sizes in multiples of 64 bytes; 320 is 5 of them.
    if (ft.SetUSBParameters)
        ft.SetUSBParameters(h, 320, 0);
}

} // namespace

int OpenUsbPort(CInstrumentProtocol& p)
{
    // Only a report: the open goes on after it. A quiet open skips the message, not the search.
    if (p.nUsbLibraryVersion < kFtMinimumLibraryVersion && p.bQuietOpen != 1) {
        char version[32];
        std::snprintf(version, sizeof version, "0x%x", p.nUsbLibraryVersion);
        // The null entry ends the list; the version fills the %s of the text.
        const char* parameters[] = {version, nullptr};
        p.ReportError(kErrorOldDriver,
                      "Error: Please update USB Driver or use COM Port Setting.\nActual USB Library Version: %s.\n",
                      parameters);
    }
    if (p.nUsbDeviceIndex < 0 || !p.hFtdi) {
        // An index without a handle (a closed device) is searched again.
        p.nUsbDeviceIndex = -1;
        if (!FindDevice(p))
            return 0;
    }
    Configure(p);
    return 1;
}

bool WriteUsb(CInstrumentProtocol& p, const std::uint8_t* bytes, int count)
{
    const FtdiEntryPoints& ft = Ftdi();
    if (!ft.Write || !p.hFtdi)
        return false;
    int done = 0;
    while (done < count) {
        std::uint32_t written = 0;
        // A write that times out can succeed with fewer bytes, so the rest is sent in the next
        // pass: 6 of 10 written leaves 4 from bytes + 6. No progress at all counts as a failure,
        // which also keeps the loop from running forever.
        if (ft.Write(p.hFtdi, bytes + done, static_cast<std::uint32_t>(count - done), &written) != kFtOk
            || written == 0)
            return false;
        done += static_cast<int>(written);
    }
    return true;
}

namespace {

// Asking for no more than the queue holds keeps Read from waiting for its time-out: 12 bytes
// waiting and size 64 reads 12. A missing handle or driver function gives 0, a failing driver call
// -1.
int ReadUsbWaiting(CInstrumentProtocol& p, std::uint8_t* bytes, int size)
{
    const FtdiEntryPoints& ft = Ftdi();
    if (!p.hFtdi || !ft.GetQueueStatus || !ft.Read)
        return 0;
    std::uint32_t waiting = 0;
    if (ft.GetQueueStatus(p.hFtdi, &waiting) != kFtOk)
        return -1;
    if (waiting == 0)
        return 0;
    std::uint32_t received = 0;
    if (ft.Read(p.hFtdi, bytes, std::min(waiting, static_cast<std::uint32_t>(size)), &received) != kFtOk)
        return -1;
    return static_cast<int>(received);
}

// The driver's own wait: a read of one byte with the read time-out set to the wait. A byte it
// takes goes into the receive block.
bool WaitUsb(CInstrumentProtocol& p, int ms)
{
    const FtdiEntryPoints& ft = Ftdi();
    // Unread bytes in the block rule out a wait, since the byte read below is stored at its start
    // and would overwrite them.
    if (!p.hFtdi || !ft.Read || !ft.SetTimeouts || p.nReceiveBegin < p.nReceiveEnd)
        return false;
    // At least 1, because the driver takes a read time-out of 0 as waiting without end.
    const int realMs = std::max(Clock::realMs(ms), 1);
    if (p.nUsbReadTimeoutMs != realMs) {
        if (ft.SetTimeouts(p.hFtdi, static_cast<std::uint32_t>(realMs), kUsbWriteTimeoutMs) != kFtOk)
            return false;
        p.nUsbReadTimeoutMs = realMs;
    }
    std::uint32_t received = 0;
    if (ft.Read(p.hFtdi, p.ReceiveBlock.data(), 1, &received) != kFtOk) {
        p.MarkLinkLost();
        // True although the link is lost: the wait is over, and the loss is recorded in the
        // protocol.
        return true;
    }
    p.nReceiveBegin = 0;
    // A time-out is a successful read of 0 bytes, which leaves the block empty.
    p.nReceiveEnd = static_cast<int>(received);
    return true;
}

} // namespace

void PurgeUsb(CInstrumentProtocol& p)
{
    if (p.hFtdi && Ftdi().Purge)
        Ftdi().Purge(p.hFtdi, kFtPurgeRxTx);
}

const Transport kUsbTransport = {
    WriteUsb,
    ReadUsbWaiting,
    WaitUsb,
    PurgeUsb,
    false,
};

// If the driver refuses to close, handle and index are kept so that a later call can try again.
// Otherwise both are cleared, which makes the next OpenUsbPort search afresh.
int CloseUsb(CInstrumentProtocol& p)
{
    if (p.hFtdi && !CloseFtdiDevice(p.hFtdi))
        return 0;
    p.hFtdi = nullptr;
    p.nUsbDeviceIndex = -1;
    return 1;
}

} // namespace kandrel
