// The network engine's table: each entry the work the link hands to the host's network services.
#include "link/network/NetworkEngine.h"

namespace kandrel {

namespace {

constexpr NetworkEngine kEngine = {
    sizeof(NetworkEngine),
    MakeAvahiBrowser,
    ::mosquitto_lib_init,
    ::mosquitto_new,
    ::mosquitto_destroy,
    ::mosquitto_connect,
    ::mosquitto_disconnect,
    ::mosquitto_reconnect,
    ::mosquitto_loop,
    ::mosquitto_publish,
    ::mosquitto_subscribe,
    ::mosquitto_unsubscribe,
    ::mosquitto_username_pw_set,
    ::mosquitto_topic_matches_sub,
    ::mosquitto_message_callback_set,
    ::mosquitto_log_callback_set,
    ::mosquitto_connect_callback_set,
    ::mosquitto_subscribe_callback_set,
};

} // namespace

} // namespace kandrel

extern "C" __attribute__((visibility("default"))) const kandrel::NetworkEngine* KandrelNetworkEngine()
{
    return &kandrel::kEngine;
}
