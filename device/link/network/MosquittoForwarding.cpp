// The MQTT client functions as the device library's own code calls them (by libmosquitto's names
// and declarations), forwarded to the network engine, which is loaded on the first call. The
// library so never links libmosquitto; the names stay inside it (its export list is fixed). When
// the engine does not load, each call fails as libmosquitto fails for a missing client and the
// reason goes to the debug text.
#include "link/network/NetworkEngine.h"

#include "util/DebugSink.h"

#include <cerrno>

namespace {

const kandrel::NetworkEngine* Engine()
{
    std::string error;
    const kandrel::NetworkEngine* engine = kandrel::LoadNetworkEngine(error);
    if (!engine)
        kandrel::DebugText(("Error: Missing DLL for the MQTT link: <" + error + ">\n").c_str());
    return engine;
}

} // namespace

#define KANDREL_FORWARD(name, failed, ...)                            \
    const kandrel::NetworkEngine* engine = Engine();                  \
    return engine ? engine->name(__VA_ARGS__) : failed

extern "C" {

int mosquitto_lib_init()
{
    KANDREL_FORWARD(mosquitto_lib_init, MOSQ_ERR_NOT_FOUND);
}

mosquitto* mosquitto_new(const char* id, bool clean, void* user)
{
    const kandrel::NetworkEngine* engine = Engine();
    if (!engine)
        errno = ENOENT;
    return engine ? engine->mosquitto_new(id, clean, user) : nullptr;
}

void mosquitto_destroy(mosquitto* client)
{
    KANDREL_FORWARD(mosquitto_destroy, void(), client);
}

int mosquitto_connect(mosquitto* client, const char* host, int port, int keepalive)
{
    KANDREL_FORWARD(mosquitto_connect, MOSQ_ERR_NOT_FOUND, client, host, port, keepalive);
}

int mosquitto_disconnect(mosquitto* client)
{
    KANDREL_FORWARD(mosquitto_disconnect, MOSQ_ERR_NOT_FOUND, client);
}

int mosquitto_reconnect(mosquitto* client)
{
    KANDREL_FORWARD(mosquitto_reconnect, MOSQ_ERR_NOT_FOUND, client);
}

int mosquitto_loop(mosquitto* client, int timeout, int maxPackets)
{
    KANDREL_FORWARD(mosquitto_loop, MOSQ_ERR_NOT_FOUND, client, timeout, maxPackets);
}

int mosquitto_publish(mosquitto* client, int* mid, const char* topic, int length, const void* payload, int qos,
                      bool retain)
{
    KANDREL_FORWARD(mosquitto_publish, MOSQ_ERR_NOT_FOUND, client, mid, topic, length, payload, qos, retain);
}

int mosquitto_subscribe(mosquitto* client, int* mid, const char* pattern, int qos)
{
    KANDREL_FORWARD(mosquitto_subscribe, MOSQ_ERR_NOT_FOUND, client, mid, pattern, qos);
}

int mosquitto_unsubscribe(mosquitto* client, int* mid, const char* pattern)
{
    KANDREL_FORWARD(mosquitto_unsubscribe, MOSQ_ERR_NOT_FOUND, client, mid, pattern);
}

int mosquitto_username_pw_set(mosquitto* client, const char* user, const char* password)
{
    KANDREL_FORWARD(mosquitto_username_pw_set, MOSQ_ERR_NOT_FOUND, client, user, password);
}

int mosquitto_topic_matches_sub(const char* pattern, const char* topic, bool* result)
{
    KANDREL_FORWARD(mosquitto_topic_matches_sub, MOSQ_ERR_NOT_FOUND, pattern, topic, result);
}

void mosquitto_message_callback_set(mosquitto* client, void (*callback)(mosquitto*, void*, const mosquitto_message*))
{
    KANDREL_FORWARD(mosquitto_message_callback_set, void(), client, callback);
}

void mosquitto_log_callback_set(mosquitto* client, void (*callback)(mosquitto*, void*, int, const char*))
{
    KANDREL_FORWARD(mosquitto_log_callback_set, void(), client, callback);
}

void mosquitto_connect_callback_set(mosquitto* client, void (*callback)(mosquitto*, void*, int))
{
    KANDREL_FORWARD(mosquitto_connect_callback_set, void(), client, callback);
}

void mosquitto_subscribe_callback_set(mosquitto* client, void (*callback)(mosquitto*, void*, int, int, const int*))
{
    KANDREL_FORWARD(mosquitto_subscribe_callback_set, void(), client, callback);
}

} // extern "C"
