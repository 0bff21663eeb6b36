// Loading the instrument's parameters into the device object, from the instrument or from its
// section of the local parameter file, and keeping that file up to date.
#pragma once

#include <ctime>
#include <string>

class CZudiruvOperations;

namespace kandrel {

// One reply of the command exchange: 3 "OK", 4 "ERROR", 100 data, 0 none; the received text.
struct ExchangeReply {
    int code = 0;
    std::string text;
};

// What the parameter load needs of the command exchange; the session gives the protocol's,
// tests give a scripted one.
class ParameterExchange {
public:
    virtual ~ParameterExchange() = default;
    virtual bool PortClosed() = 0;
    virtual void ClearPortClosed() = 0;
    virtual void Purge() = 0;
    // Sends without waiting; false when it cannot be sent.
    virtual bool Send(const char* command) = 0;
    // Waits for a reply; `untilOk` collects lines until "OK" or "ERROR".
    virtual ExchangeReply Wait(int seconds, bool untilOk) = 0;
    // Sends a command and waits for its completion; 1 done, 0 failed. `reply` gets the reply text.
    virtual int Command(const char* command, std::string* reply = nullptr) = 0;
    // Identifies the model again; the identification's result.
    virtual int Identify() = 0;
    // The spectral unit's firmware version from "GIV"; -1 when it cannot be read.
    virtual int SpectralUnitVersion() = 0;
    virtual void Pause(int ms) = 0;
    // The computer's time, for the instrument clock.
    virtual std::time_t Now() = 0;
};

// The instrument load; the number of lines evaluated, 0 on failure.
int LoadParametersFromInstrument(CZudiruvOperations& device, ParameterExchange& exchange);
// The load without instrument from the device's ParamFilePath section ParamModuleNumber.
int LoadParametersOffline(CZudiruvOperations& device);

// The instrument clock: the "GT" reply's time ("...=hh:mm:ss dd.mm.yyyy") compared with `now`.
// True, with the "AST=" command for `now`'s local time, when they differ by more than 29 minutes.
bool InstrumentClockCommand(const std::string& reply, std::time_t now, std::string& command);

} // namespace kandrel
