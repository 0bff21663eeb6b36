// The parameter load over the device's own command exchange.
#include "object/ZudiruvOperations.h"
#include "control/ModelTable.h"
#include "control/ParameterLoad.h"
#include "util/Clock.h"

#include <cstring>

namespace {

// Adapter that lives only for one LoadParameters call: it keeps references to the device and its
// protocol and owns neither, so the device has to outlive it. Commands go out through the
// protocol, while reply texts are read back from the device's own receive buffer.
class ProtocolExchange : public kandrel::ParameterExchange {
public:
    explicit ProtocolExchange(CZudiruvOperations& device) : d(device), p(device.Protocol) {}

    bool PortClosed() override { return p.bPortClosed == 1; }
    void ClearPortClosed() override { p.bPortClosed = 0; }
    void Purge() override { p.PurgePort(); }
    bool Send(const char* command) override { return p.SendString(command) != 0; }
    kandrel::ExchangeReply Wait(int seconds, bool untilOk) override
    {
        kandrel::ExchangeReply reply;
        reply.code = p.WaitFor(seconds, untilOk ? 1 : 0);
        // strnlen stops at the array's end, so a reply that fills the buffer without a terminator
        // is still read within bounds. The text is copied whatever the code is, even when no reply
        // came.
        reply.text.assign(d.linkSettings.s_RxBuffer, strnlen(d.linkSettings.s_RxBuffer, sizeof d.linkSettings.s_RxBuffer));
        return reply;
    }
    int Command(const char* command, std::string* reply) override
    {
        const int result = p.SendCommand(command);
        if (reply)
            reply->assign(d.linkSettings.s_RxBuffer, strnlen(d.linkSettings.s_RxBuffer, sizeof d.linkSettings.s_RxBuffer));
        return result;
    }
    int Identify() override { return p.IdentifyModel(); }
    int SpectralUnitVersion() override
    {
        if (!p.ReadInstrumentVersions())
            return -1;
        return p.UnitVersions[kandrel::models::SpectralUnit];
    }
    void Pause(int ms) override { kandrel::Clock::sleepMs(ms); }
    std::time_t Now() override { return std::time(nullptr); }

private:
    CZudiruvOperations& d;
    CMeasuringProtocol& p;
};

} // namespace

int CZudiruvOperations::LoadParameters()
{
    // The length of the module number picks the source: "07" loads from the parameter file, while
    // "7" or an empty text asks the instrument.
    if (std::strlen(parameters.ParamModuleNumber) >= 2)
        return kandrel::LoadParametersOffline(*this);
    ProtocolExchange exchange(*this);
    return kandrel::LoadParametersFromInstrument(*this, exchange);
}
