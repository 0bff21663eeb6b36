/* Stand-in for the FTDI D2XX driver library: lists configurable devices with EEPROM descriptions
   and carries each open device's bytes over a Unix socket to the instrument simulator.

   Configuration (read at every call, so a test can change it between runs):
     KANDREL_SIMFTDI_DEVICES  descriptions of the attached devices, separated by ';' (default none)
     KANDREL_SIMFTDI_SOCKET   Unix socket of the simulator
     KANDREL_SIMFTDI_VERSION  driver version reported, as a number ("0x30112") or "old" (3.01.11)
     KANDREL_SIMFTDI_RECORD   file that receives one line per baud-rate and flow-control setting
     KANDREL_SIMFTDI_LINE_RATE baud rate of the instrument's end of the cable; at any other rate the
                              instrument hears nothing and sends noise (default: every rate works) */
#define _GNU_SOURCE
#include <errno.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#define EXPORT __attribute__((visibility("default")))

typedef uint32_t FT_STATUS;
enum { FT_OK = 0, FT_INVALID_HANDLE = 1, FT_DEVICE_NOT_FOUND = 2, FT_DEVICE_NOT_OPENED = 3, FT_IO_ERROR = 4 };

/* Head of the EEPROM programming record, as this stand-in fills it. */
typedef struct {
    uint32_t Signature1;
    uint32_t Signature2;
    uint32_t Version;
    uint16_t VendorId;
    uint16_t ProductId;
    char* Manufacturer;
    char* ManufacturerId;
    char* Description;
    char* SerialNumber;
} ProgramDataHead;

#define MAX_DEVICES 8

typedef struct {
    int open;
    int index;
    int fd; /* socket to the simulator, -1 until the first byte moves */
    uint32_t baud;
    uint16_t flow;
    uint32_t readTimeoutMs;
} Device;

static Device devices[MAX_DEVICES];

static int DescriptionOf(int index, char* out, size_t size)
{
    const char* list = getenv("KANDREL_SIMFTDI_DEVICES");
    if (!list || !*list)
        return 0;
    int current = 0;
    const char* start = list;
    for (;;) {
        const char* end = strchr(start, ';');
        size_t length = end ? (size_t)(end - start) : strlen(start);
        if (current == index) {
            if (length >= size)
                length = size - 1;
            memcpy(out, start, length);
            out[length] = '\0';
            return 1;
        }
        if (!end)
            return 0;
        start = end + 1;
        ++current;
    }
}

static int DeviceCount(void)
{
    char scratch[128];
    int n = 0;
    while (n < MAX_DEVICES && DescriptionOf(n, scratch, sizeof scratch))
        ++n;
    return n;
}

static void Record(const char* format, int index, unsigned value)
{
    const char* path = getenv("KANDREL_SIMFTDI_RECORD");
    if (!path || !*path)
        return;
    FILE* file = fopen(path, "a");
    if (!file)
        return;
    fprintf(file, format, index, value);
    fclose(file);
}

static Device* FromHandle(void* handle)
{
    Device* d = (Device*)handle;
    if (d < devices || d >= devices + MAX_DEVICES || !d->open)
        return NULL;
    return d;
}

/* At a rate the instrument does not use, what it sends arrives as noise (never a line end or a
   framing byte) and what it is sent is lost. */
static int RateMismatch(const Device* d)
{
    const char* text = getenv("KANDREL_SIMFTDI_LINE_RATE");
    return text && *text && d->baud != (uint32_t)strtoul(text, NULL, 10);
}

static void Garble(void* buffer, size_t size)
{
    unsigned char* bytes = (unsigned char*)buffer;
    for (size_t i = 0; i < size; ++i)
        bytes[i] = (unsigned char)(0x80 | ((bytes[i] ^ 0x55) & 0x7f));
}

/* Connects to the simulator on first use; -1 when it is not there. */
static int Connected(Device* d)
{
    if (d->fd >= 0)
        return d->fd;
    const char* path = getenv("KANDREL_SIMFTDI_SOCKET");
    if (!path || !*path)
        return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    struct sockaddr_un address;
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    snprintf(address.sun_path, sizeof address.sun_path, "%s", path);
    if (connect(fd, (struct sockaddr*)&address, sizeof address) != 0) {
        close(fd);
        return -1;
    }
    d->fd = fd;
    return fd;
}

EXPORT FT_STATUS FT_GetLibraryVersion(uint32_t* version)
{
    const char* text = getenv("KANDREL_SIMFTDI_VERSION");
    if (text && strcmp(text, "old") == 0)
        *version = 0x00030111;
    else if (text && *text)
        *version = (uint32_t)strtoul(text, NULL, 0);
    else
        *version = 0x00030112;
    return FT_OK;
}

EXPORT FT_STATUS FT_ListDevices(void* arg1, void* arg2, uint32_t flags)
{
    (void)arg2;
    if (!(flags & 0x80000000u) || !arg1)
        return FT_INVALID_HANDLE;
    *(uint32_t*)arg1 = (uint32_t)DeviceCount();
    return FT_OK;
}

EXPORT FT_STATUS FT_Open(int index, void** handle)
{
    if (index < 0 || index >= DeviceCount() || devices[index].open)
        return FT_DEVICE_NOT_FOUND;
    Device* d = &devices[index];
    memset(d, 0, sizeof *d);
    d->open = 1;
    d->index = index;
    d->fd = -1;
    d->readTimeoutMs = 5000;
    *handle = d;
    return FT_OK;
}

EXPORT FT_STATUS FT_Close(void* handle)
{
    Device* d = FromHandle(handle);
    if (!d)
        return FT_INVALID_HANDLE;
    if (d->fd >= 0)
        close(d->fd);
    d->fd = -1;
    d->open = 0;
    return FT_OK;
}

EXPORT FT_STATUS FT_EE_Read(void* handle, ProgramDataHead* data)
{
    static char manufacturer[] = "Zudiruv";
    Device* d = FromHandle(handle);
    if (!d || !data || data->Signature1 != 0x00000000u || data->Signature2 != 0xFFFFFFFFu)
        return FT_INVALID_HANDLE;
    char description[64];
    if (!DescriptionOf(d->index, description, sizeof description))
        return FT_DEVICE_NOT_FOUND;
    data->VendorId = 0x0403;
    data->ProductId = 0x6001;
    if (data->Manufacturer)
        strcpy(data->Manufacturer, manufacturer);
    if (data->ManufacturerId)
        strcpy(data->ManufacturerId, "ZU");
    if (data->Description)
        strcpy(data->Description, description);
    if (data->SerialNumber)
        snprintf(data->SerialNumber, 16, "SIM%04d", d->index);
    return FT_OK;
}

EXPORT FT_STATUS FT_SetBaudRate(void* handle, uint32_t rate)
{
    Device* d = FromHandle(handle);
    if (!d)
        return FT_INVALID_HANDLE;
    d->baud = rate;
    Record("device %d baud %u\n", d->index, rate);
    return FT_OK;
}

EXPORT FT_STATUS FT_SetDataCharacteristics(void* handle, uint8_t bits, uint8_t stop, uint8_t parity)
{
    (void)bits, (void)stop, (void)parity;
    return FromHandle(handle) ? FT_OK : FT_INVALID_HANDLE;
}

EXPORT FT_STATUS FT_SetFlowControl(void* handle, uint16_t mode, uint8_t xon, uint8_t xoff)
{
    (void)xon, (void)xoff;
    Device* d = FromHandle(handle);
    if (!d)
        return FT_INVALID_HANDLE;
    d->flow = mode;
    Record("device %d flow 0x%04x\n", d->index, mode);
    return FT_OK;
}

EXPORT FT_STATUS FT_SetTimeouts(void* handle, uint32_t readMs, uint32_t writeMs)
{
    (void)writeMs;
    Device* d = FromHandle(handle);
    if (!d)
        return FT_INVALID_HANDLE;
    d->readTimeoutMs = readMs;
    return FT_OK;
}

#define PLAIN_SETTING(name, type)                                \
    EXPORT FT_STATUS name(void* handle, type value)              \
    {                                                            \
        (void)value;                                             \
        return FromHandle(handle) ? FT_OK : FT_INVALID_HANDLE;   \
    }
PLAIN_SETTING(FT_SetResetPipeRetryCount, uint32_t)
PLAIN_SETTING(FT_SetLatencyTimer, uint8_t)

EXPORT FT_STATUS FT_SetUSBParameters(void* handle, uint32_t inSize, uint32_t outSize)
{
    (void)inSize, (void)outSize;
    return FromHandle(handle) ? FT_OK : FT_INVALID_HANDLE;
}

EXPORT FT_STATUS FT_ResetDevice(void* handle) { return FromHandle(handle) ? FT_OK : FT_INVALID_HANDLE; }
EXPORT FT_STATUS FT_ResetPort(void* handle) { return FromHandle(handle) ? FT_OK : FT_INVALID_HANDLE; }
EXPORT FT_STATUS FT_Reload(uint16_t vendor, uint16_t product) { (void)vendor, (void)product; return FT_OK; }

EXPORT FT_STATUS FT_GetQueueStatus(void* handle, uint32_t* waiting)
{
    Device* d = FromHandle(handle);
    if (!d || !waiting)
        return FT_INVALID_HANDLE;
    *waiting = 0;
    int fd = Connected(d);
    if (fd < 0)
        return FT_IO_ERROR;
    int count = 0;
    if (ioctl(fd, FIONREAD, &count) != 0)
        return FT_IO_ERROR;
    if (count == 0) {
        /* The end of the stream: the simulator hung up. A peek, not a poll after the count: a byte
           that arrives between the two calls is data, not a hang-up. */
        char next;
        const ssize_t peeked = recv(fd, &next, 1, MSG_PEEK | MSG_DONTWAIT);
        if (peeked == 0 || (peeked < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return FT_IO_ERROR;
        if (peeked > 0 && ioctl(fd, FIONREAD, &count) != 0)
            return FT_IO_ERROR;
    }
    *waiting = (uint32_t)count;
    return FT_OK;
}

EXPORT FT_STATUS FT_Read(void* handle, void* buffer, uint32_t size, uint32_t* received)
{
    Device* d = FromHandle(handle);
    if (!d || !received)
        return FT_INVALID_HANDLE;
    *received = 0;
    int fd = Connected(d);
    if (fd < 0)
        return FT_IO_ERROR;
    while (*received < size) {
        struct pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, (int)d->readTimeoutMs) <= 0)
            break; /* time-out: return what came */
        ssize_t n = recv(fd, (char*)buffer + *received, size - *received, 0);
        if (n <= 0)
            return *received ? FT_OK : FT_IO_ERROR;
        if (RateMismatch(d))
            Garble((char*)buffer + *received, (size_t)n);
        *received += (uint32_t)n;
    }
    return FT_OK;
}

EXPORT FT_STATUS FT_Write(void* handle, const void* buffer, uint32_t size, uint32_t* written)
{
    Device* d = FromHandle(handle);
    if (!d || !written)
        return FT_INVALID_HANDLE;
    *written = 0;
    int fd = Connected(d);
    if (fd < 0)
        return FT_IO_ERROR;
    if (RateMismatch(d)) {
        /* The instrument's receiver throws away what it cannot frame at its own rate. */
        *written = size;
        return FT_OK;
    }
    ssize_t n = send(fd, buffer, size, MSG_NOSIGNAL);
    if (n < 0)
        return FT_IO_ERROR;
    *written = (uint32_t)n;
    return FT_OK;
}

EXPORT FT_STATUS FT_Purge(void* handle, uint32_t mask)
{
    Device* d = FromHandle(handle);
    if (!d)
        return FT_INVALID_HANDLE;
    if ((mask & 1) && d->fd >= 0) {
        char scratch[512];
        while (recv(d->fd, scratch, sizeof scratch, MSG_DONTWAIT) > 0) {
        }
    }
    return FT_OK;
}

EXPORT FT_STATUS FT_GetStatus(void* handle, uint32_t* rx, uint32_t* tx, uint32_t* events)
{
    FT_STATUS status = FT_GetQueueStatus(handle, rx);
    if (tx)
        *tx = 0;
    if (events)
        *events = 0;
    return status;
}
