// The transports of the link: one table of functions per way to reach an instrument (COM port,
// FTDI USB device, TCP socket). The protocol picks one table when a link opens and calls only it;
// a transport works on the link state it is given and knows no device.
#pragma once

#include "link/FdIo.h"

#include <cstdint>
#include <string>

class CInstrumentProtocol;

namespace kandrel {

struct Transport {
    // Writes all bytes; false when the link failed (the caller marks it lost).
    bool (*write)(CInstrumentProtocol& p, const std::uint8_t* bytes, int count);
    // Takes up to `size` waiting bytes without blocking: their count, 0 when none waits, -1 when
    // the link failed.
    int (*readSome)(CInstrumentProtocol& p, std::uint8_t* bytes, int size);
    // Blocks up to `ms` clock milliseconds until input is there (bytes a blocking read takes on the
    // way go into the protocol's receive block); false when it has nothing to wait on.
    bool (*wait)(CInstrumentProtocol& p, int ms);
    void (*purge)(CInstrumentProtocol& p);
    // A read that finds nothing waiting still counts as a read (not so for the USB device).
    bool emptyReadSucceeds;
};

extern const Transport kSerialTransport;
extern const Transport kUsbTransport;
extern const Transport kSocketTransport;

// Device path of COM port n: the path named by KANDREL_COM<n>, else /dev/ttyS(n-1).
std::string SerialDevicePath(int port);
int OpenSerialPort(CInstrumentProtocol& p, int port);
bool WriteSerial(CInstrumentProtocol& p, const std::uint8_t* bytes, int count);
void PurgeSerial(CInstrumentProtocol& p);
int CloseSerial(CInstrumentProtocol& p);
// Sets a rate that has no Bxxx constant (1,000,000 and 1,250,000 baud) on an open descriptor.
bool SetArbitrarySerialRate(int fd, int baud);

int OpenUsbPort(CInstrumentProtocol& p);
bool WriteUsb(CInstrumentProtocol& p, const std::uint8_t* bytes, int count);
void PurgeUsb(CInstrumentProtocol& p);
int CloseUsb(CInstrumentProtocol& p);

} // namespace kandrel
