// The host's DNS-SD browser: avahi-client on a threaded poll. Each found service is resolved and
// handed on as the records of one announcement (address, instance name, port), from avahi's thread.
#include "link/Discovery.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/thread-watch.h>

#include <mutex>
#include <string>

namespace kandrel {

namespace {

// Holds what one running search needs, from the poll thread to the caller's callback.
// AvahiBrowser::Browse allocates it, builds poll, client and browser in that order and returns it
// as an opaque handle. On avahi's thread, Browsed starts a resolver for each new service and
// Resolved turns the answer into records for the callback. The handle belongs to the caller, who
// must give it to Cancel once to stop the thread and free everything.
struct Browse {
    AvahiThreadedPoll* poll = nullptr;
    AvahiClient* client = nullptr;
    AvahiServiceBrowser* browser = nullptr;
    DnsServiceBrowser::Callback callback;
    std::string type;
};

void Resolved(AvahiServiceResolver* resolver, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event,
              const char* name, const char* type, const char* domain, const char*, const AvahiAddress* address,
              uint16_t port, AvahiStringList*, AvahiLookupResultFlags, void* user)
{
    auto* browse = static_cast<Browse*>(user);
    // Failed lookups and answers without an IPv4 address are dropped without a callback; the
    // resolver is freed below in either case.
    if (event == AVAHI_RESOLVER_FOUND && address && address->proto == AVAHI_PROTO_INET) {
        std::vector<DnsRecord> records(3);
        records[0].type = DnsRecord::A;
        // avahi keeps this address in network byte order, while the port it passes is in host byte
        // order.
        records[0].ipv4 = address->data.ipv4.address;
        records[1].type = DnsRecord::PTR;
        // Joins the parts to the full instance name, such as "Unit1._Zudiruv_Device._tcp.local"; a
        // null part becomes empty text, since std::string must not be built from null.
        records[1].target = std::string(name ? name : "") + "." + (type ? type : "") + "." + (domain ? domain : "");
        records[2].type = DnsRecord::SRV;
        records[2].port = port;
        browse->callback(records);
    }
    // Each resolver serves for one answer. Without this, it would live on until the client is
    // freed and could report later changes again.
    avahi_service_resolver_free(resolver);
}

void Browsed(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol, AvahiBrowserEvent event,
             const char* name, const char* type, const char* domain, AvahiLookupResultFlags, void* user)
{
    auto* browse = static_cast<Browse*>(user);
    // Removed services and the browser's progress events are ignored, so the callback hears of
    // arrivals only.
    if (event == AVAHI_BROWSER_NEW)
        avahi_service_resolver_new(browse->client, interface, protocol, name, type, domain, AVAHI_PROTO_INET,
                                   static_cast<AvahiLookupFlags>(0), Resolved, browse);
}

class AvahiBrowser final : public DnsServiceBrowser {
public:
    void* Browse(const std::string& queryName, Callback callback) override
    {
        // "_Zudiruv_Device._tcp.local" is the type "_Zudiruv_Device._tcp" in the domain "local".
        const auto dot = queryName.rfind('.');
        auto* browse = new struct Browse;
        browse->callback = std::move(callback);
        browse->type = queryName.substr(0, dot);
        // A name without a dot is used whole as the type, in the domain "local".
        const std::string domain = dot == std::string::npos ? "local" : queryName.substr(dot + 1);
        int error = 0;
        browse->poll = avahi_threaded_poll_new();
        // Each step needs the one before it, and a failure leaves the later pointers null. The
        // single test of browser below therefore covers all three.
        if (browse->poll)
            browse->client = avahi_client_new(avahi_threaded_poll_get(browse->poll), static_cast<AvahiClientFlags>(0),
                                              nullptr, nullptr, &error);
        if (browse->client)
            browse->browser = avahi_service_browser_new(browse->client, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET,
                                                        browse->type.c_str(), domain.c_str(),
                                                        static_cast<AvahiLookupFlags>(0), Browsed, browse);
        // The thread starts last, so no callback can run before client and browser are stored in
        // the structure.
        if (!browse->browser || avahi_threaded_poll_start(browse->poll) < 0) {
            Free(browse);
            return nullptr;
        }
        return browse;
    }

    void Cancel(void* handle) override
    {
        auto* browse = static_cast<struct Browse*>(handle);
        if (!browse)
            return;
        // Stopping waits for avahi's thread to end, after which no callback can touch the memory
        // freed next. It must not be called from the callback itself, which runs on that thread.
        avahi_threaded_poll_stop(browse->poll);
        Free(browse);
    }

private:
    static void Free(struct Browse* browse)
    {
        // The client goes before the poll because it still uses the poll object while it is being
        // freed.
        if (browse->client)
            avahi_client_free(browse->client); // also frees its browsers and resolvers
        if (browse->poll)
            avahi_threaded_poll_free(browse->poll);
        delete browse;
    }
};

} // namespace

std::unique_ptr<DnsServiceBrowser> MakeAvahiBrowser()
{
    return std::make_unique<AvahiBrowser>();
}

} // namespace kandrel
