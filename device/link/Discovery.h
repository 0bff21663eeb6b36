// Network instruments found by DNS-SD. The host's service browser sits behind DnsServiceBrowser so
// that unit tests feed records of their own; the product uses avahi-client.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kandrel {

// One resource record of a browse answer, as the browse callback reads it.
struct DnsRecord {
    enum Type : int { A = 1, PTR = 12, SRV = 33 };
    int type = 0;
    std::uint32_t ipv4 = 0; // A: the address in network byte order
    std::string target;     // PTR: the service instance name with its type and domain
    int port = 0;           // SRV
};

class DnsServiceBrowser {
public:
    using Callback = std::function<void(const std::vector<DnsRecord>&)>;
    virtual ~DnsServiceBrowser() = default;
    // Starts browsing for `queryName` ("_Zudiruv_Device._tcp.local"); the callback may run on any
    // thread until Cancel returns. Returns a handle, or null when the browse was refused.
    virtual void* Browse(const std::string& queryName, Callback callback) = 0;
    virtual void Cancel(void* handle) = 0;
};

// One instrument seen on the network.
struct DiscoveredService {
    std::string address; // IPv4, dotted
    std::string hostName; // the service instance name
    int port = 0;
};

// Replaces the host's browser (null restores it); tests only.
void SetDnsServiceBrowser(std::unique_ptr<DnsServiceBrowser> browser);
std::unique_ptr<DnsServiceBrowser> MakeAvahiBrowser();

// Browses both service types for `seconds` (cancellable) and returns one entry per address, in
// the order of the address texts.
std::vector<DiscoveredService> DiscoverDevices(int seconds);
void CancelDiscovery();
// The browse callback: one announcement's records.
void OnDnsBrowseResult(const std::vector<DnsRecord>& records);

} // namespace kandrel
