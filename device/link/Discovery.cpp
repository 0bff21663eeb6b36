// Discovery of network instruments: both service types are browsed for a number of seconds; every
// answer updates the entry of its address under one lock, and a cancel flag ends the wait within
// a second.
#include "link/Discovery.h"

#include "link/network/NetworkEngine.h"
#include "util/DebugSink.h"

#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace kandrel {

namespace {

constexpr const char* kQueryNames[] = {"_Quenvari_Device._tcp.local", "_Zudiruv_Device._tcp.local"};
constexpr const char* kInstanceSuffixes[] = {"._Quenvari_Device._tcp.local", "._Zudiruv_Device._tcp.local"};

std::mutex DiscoveryLock;
std::map<std::string, DiscoveredService> DiscoveryResults;
std::atomic<bool> DiscoveryCancelFlag{false};
std::unique_ptr<DnsServiceBrowser> Browser;
std::mutex BrowserLock; // the browser is chosen before a discovery starts, not during one

// The browser tests set, else the host's from the network engine; null (and the reason in the
// debug text) when the engine does not load.
DnsServiceBrowser* CurrentBrowser()
{
    std::lock_guard guard(BrowserLock);
    if (!Browser) {
        std::string error;
        if (const NetworkEngine* engine = LoadNetworkEngine(error))
            Browser = engine->makeDnsBrowser();
        else
            DebugText(("Error: Missing DLL for network discovery: <" + error + ">\n").c_str());
    }
    return Browser.get();
}

std::string InstanceName(const std::string& target)
{
    for (const char* suffix : kInstanceSuffixes)
        if (const auto at = target.find(suffix); at != std::string::npos)
            return target.substr(0, at);
    return target;
}

} // namespace

void SetDnsServiceBrowser(std::unique_ptr<DnsServiceBrowser> browser)
{
    std::lock_guard guard(BrowserLock);
    Browser = std::move(browser);
}

void OnDnsBrowseResult(const std::vector<DnsRecord>& records)
{
    std::string address;
    std::string name;
    int port = 0;
    for (const DnsRecord& record : records) {
        switch (record.type) {
        case DnsRecord::A: {
            char text[22] = {};
            in_addr in{};
            in.s_addr = record.ipv4;
            if (inet_ntop(AF_INET, &in, text, sizeof text))
                address = text;
            break;
        }
        case DnsRecord::PTR:
            name = InstanceName(record.target);
            break;
        case DnsRecord::SRV:
            port = record.port;
            break;
        default:
            break;
        }
    }
    if (address.empty())
        return;
    std::lock_guard guard(DiscoveryLock);
    DiscoveryResults[address] = {address, name, port};
}

void CancelDiscovery()
{
    DiscoveryCancelFlag = true;
}

std::vector<DiscoveredService> DiscoverDevices(int seconds)
{
    DiscoveryCancelFlag = false;
    DnsServiceBrowser* browser = CurrentBrowser();
    if (!browser)
        return {};
    std::vector<void*> handles;
    for (const char* query : kQueryNames)
        if (void* handle = browser->Browse(query, OnDnsBrowseResult))
            handles.push_back(handle);

    // The wait is real time whatever the test clock says: the host's browser answers in real time.
    const auto start = std::chrono::steady_clock::now();
    while (seconds > 0) {
        // One second per step as the browse needs it, the cancel flag seen every tenth of it.
        for (int slice = 0; slice < 10 && !DiscoveryCancelFlag; ++slice)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (DiscoveryCancelFlag)
            break;
        const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
        if (elapsed.count() >= seconds)
            break;
    }
    for (void* handle : handles)
        browser->Cancel(handle);

    std::vector<DiscoveredService> found;
    std::lock_guard guard(DiscoveryLock);
    for (auto& [address, entry] : DiscoveryResults)
        found.push_back(entry);
    DiscoveryResults.clear();
    return found;
}

} // namespace kandrel
