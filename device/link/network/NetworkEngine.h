#pragma once
// The network engine: the host's DNS-SD browser (avahi-client, with D-Bus behind it) and the MQTT
// client library (libmosquitto, with OpenSSL behind it). The device library loads it (a shared
// object of its own beside the library) on the first discovery or MQTT call, so that a client that
// never uses them never loads those libraries. Both sides are built from one tree, so the table
// passes C++ types.
#include "link/Discovery.h"

#include <mosquitto.h>

#include <cstddef>
#include <memory>
#include <string>

namespace kandrel {

struct NetworkEngine {
    // sizeof(NetworkEngine) of the engine's build: a stale engine beside a newer library is refused.
    std::size_t size;

    // The host's service browser.
    std::unique_ptr<DnsServiceBrowser> (*makeDnsBrowser)();

    // The MQTT client functions the link and the layers above call (MosquittoForwarding.cpp).
    decltype(&::mosquitto_lib_init) mosquitto_lib_init;
    decltype(&::mosquitto_new) mosquitto_new;
    decltype(&::mosquitto_destroy) mosquitto_destroy;
    decltype(&::mosquitto_connect) mosquitto_connect;
    decltype(&::mosquitto_disconnect) mosquitto_disconnect;
    decltype(&::mosquitto_reconnect) mosquitto_reconnect;
    decltype(&::mosquitto_loop) mosquitto_loop;
    decltype(&::mosquitto_publish) mosquitto_publish;
    decltype(&::mosquitto_subscribe) mosquitto_subscribe;
    decltype(&::mosquitto_unsubscribe) mosquitto_unsubscribe;
    decltype(&::mosquitto_username_pw_set) mosquitto_username_pw_set;
    decltype(&::mosquitto_topic_matches_sub) mosquitto_topic_matches_sub;
    decltype(&::mosquitto_message_callback_set) mosquitto_message_callback_set;
    decltype(&::mosquitto_log_callback_set) mosquitto_log_callback_set;
    decltype(&::mosquitto_connect_callback_set) mosquitto_connect_callback_set;
    decltype(&::mosquitto_subscribe_callback_set) mosquitto_subscribe_callback_set;
};

// The engine's table, loaded on the first call; nullptr with the reason (the file that did not
// load and why) in `error`.
const NetworkEngine* LoadNetworkEngine(std::string& error);

} // namespace kandrel

// The engine's one exported entry point.
extern "C" const kandrel::NetworkEngine* KandrelNetworkEngine();
