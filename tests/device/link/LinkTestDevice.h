// A device object for link tests: global instance while it lives, debug texts collected.
#pragma once

#include "../DeviceIdentity.h"
#include "object/DeviceConnectionInfo.h"
#include "object/Library.h"
#include "object/ZudiruvOperations.h"
#include "util/Clock.h"

#include <memory>
#include <string>
#include <vector>

namespace tessora::test {

inline std::string& DebugLog()
{
    static std::string log;
    return log;
}

inline void CollectDebug(const char* text)
{
    DebugLog() += text;
}

// The error reports the library would show the client, collected in order instead.
inline std::vector<std::string>& ErrorReports()
{
    static std::vector<std::string> reports;
    return reports;
}

inline int CollectErrorReport(const char* text)
{
    ErrorReports().emplace_back(text);
    return 0;
}

class LinkTestDevice {
public:
    LinkTestDevice() : device_(std::make_unique<CZudiruvOperations>(std::make_shared<DeviceConnectionInfo>()))
    {
        GlobalDeviceInstance = device_.get();
        device_->Protocol.DebugMessageHandler = CollectDebug;
        DebugLog().clear();
    }
    ~LinkTestDevice()
    {
        if (device_->Protocol.hSocket >= 0)
            device_->CloseTcpConnection();
        device_->Protocol.ClosePort();
        GlobalDeviceInstance = nullptr;
        kandrel::Clock::setScaleForTests(1.0);
    }

    CZudiruvOperations* operator->() { return device_.get(); }
    CZudiruvOperations& operator*() { return *device_; }
    CMeasuringProtocol& protocol() { return device_->Protocol; }
    // Model text, firmware and model code as an identification leaves them.
    void Identify(const Identity& identity) { tessora::test::Identify(*device_, identity); }

    // Connects over TCP to 127.0.0.1:port as a network instrument.
    bool ConnectTcp(int port, int firmware)
    {
        device_->linkSettings.ConnectionInfo->SetTcpAddress("127.0.0.1", port);
        device_->linkSettings.s_nEnableSocket = 1;
        if (device_->OpenTcpConnection() != 1)
            return false;
        protocol().bPortClosed = 0;
        Identify({.firmware = firmware});
        return true;
    }

private:
    std::unique_ptr<CZudiruvOperations> device_;
};

} // namespace tessora::test
