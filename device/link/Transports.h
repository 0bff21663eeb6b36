// The serial and USB halves of the link primitives; CInstrumentProtocol chooses between them.
#pragma once

#include "link/FdIo.h"

#include <cstdint>
#include <string>

class CInstrumentProtocol;

namespace kandrel {

// Device path of COM port n: the path named by KANDREL_COM<n>, else /dev/ttyS(n-1).
std::string SerialDevicePath(int port);
int OpenSerialPort(CInstrumentProtocol& p, int port);
bool WriteSerial(CInstrumentProtocol& p, const std::uint8_t* bytes, int count);
ByteRead ReadSerialByte(int fd, std::uint8_t& byte);
void PurgeSerial(CInstrumentProtocol& p);
int CloseSerial(CInstrumentProtocol& p);
// Sets a rate that has no Bxxx constant (1,000,000 and 1,250,000 baud) on an open descriptor.
bool SetArbitrarySerialRate(int fd, int baud);

int OpenUsbPort(CInstrumentProtocol& p);
bool WriteUsb(CInstrumentProtocol& p, const std::uint8_t* bytes, int count);
ByteRead ReadUsbByte(CInstrumentProtocol& p, std::uint8_t& byte);
void PurgeUsb(CInstrumentProtocol& p);
int CloseUsb(CInstrumentProtocol& p);

} // namespace kandrel
