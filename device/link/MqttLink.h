// The MQTT link of a network unit: one libmosquitto client per device object, the identity the
// library announces on the bus, the topic scheme and the handler that writes received files and
// camera images. The client has no thread of its own; messages arrive only inside the network
// passes the caller runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct mosquitto;
struct mosquitto_message;

// Where received data go, shared with the message handler.
struct MqttTransfer {
    std::string targetPath;   // the file asked for (UTF-8)
    std::string partPath;     // where its blocks collect until the last one arrived
    std::string acceptTopic;  // subscription the awaited messages must match; empty: none awaited
    bool image = false;       // awaiting a camera image instead of file blocks
    bool done = false;
    bool failed = false;
    bool written = false;
    long lastBlock = 0;       // number of the last file block received
    int acknowledgedSubscription = 0; // message id of the subscription the broker confirmed last
};

// A request or answer address and its seven parts.
struct MqttTopic {
    std::string text;
    std::string company, sender, version, recipient, area, action, number;
};

// Broker account and port of the network units; the environment may override the defaults
// (KANDREL_MQTT_PORT, KANDREL_MQTT_USER, KANDREL_MQTT_PASSWORD).
struct MqttSettings {
    int port = 1883;
    std::string user = "tolmesku";
    std::string password = "tolmesku";
    static MqttSettings FromEnvironment();
};

class MqttLink {
public:
    // The largest message accepted: a file block or a camera image.
    static constexpr std::size_t kMaxPayload = 16u << 20;

    MqttLink(std::string host, std::string libraryVersionText);
    ~MqttLink();
    MqttLink(const MqttLink&) = delete;
    MqttLink& operator=(const MqttLink&) = delete;

    // "company", "thisdevice", "version", "mainrecipient", "sensingunit"; empty for other keys.
    std::string GetIdentity(const std::string& key) const;
    int Unsubscribe(const std::string& topic);

    // A request topic to the unit named by `recipientKey`, with the next message number.
    MqttTopic ComposeTopic(const std::string& recipientKey, const std::string& area, const std::string& action);
    static std::string AnswerTopic(const MqttTopic& request);
    static MqttTopic ParseTopic(const std::string& text);
    // The camera images of the sensing unit addressed to this library.
    std::string ImageTopic() const;
    // Sets mainrecipient and sensingunit from the unit's "GET_MAC" reply; false when the reply
    // does not carry the six hexadecimal digits at their places.
    bool SetRecipientFromMac(const std::string& reply);

    static void OnMessage(mosquitto* client, void* user, const mosquitto_message* message);
    static void OnSubscribe(mosquitto* client, void* user, int mid, int qosCount, const int* grantedQos);

    mosquitto* client = nullptr;
    bool connected = false;
    std::string host;
    int port = 1883;
    int keepalive = 60;
    bool cleanSession = true;
    std::string clientId;
    MqttTransfer transfer;
    int messageCounter = 0;
    std::string company = "QUEL";
    std::string thisdevice;
    std::string version;
    std::string mainrecipient;
    std::string sensingunit;
};
