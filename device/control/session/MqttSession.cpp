// The device's side of the MQTT link: setting the client up, announcing the library on the bus,
// fetching a file from the unit, and tearing the link down with the TCP connection.
#include "control/MqttSession.h"

#include "object/DeviceConnectionInfo.h"
#include "object/ErrorCatalogue.h"
#include "object/ErrorReport.h"
#include "object/Library.h"
#include "object/ZudiruvOperations.h"
#include "link/MqttLink.h"
#include "util/Clock.h"

#include <mosquitto.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// The result WaitFor must give before InitMqttIdentity reads the receive buffer.
constexpr int kReplyData = 100;
constexpr int kFetchSeconds = 30;
constexpr int kPassMs = 1000;
// Sent as a fixed length: up to 16 characters of the device name plus a terminating zero, with
// shorter names padded by zeros.
constexpr int kIdentityPayload = 17;

void InitialiseMosquitto()
{
    // mosquitto_lib_init is not thread-safe, so call_once keeps sessions that start at the same
    // time from running it twice.
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

void Ignore(mosquitto*, void*, int) {}
void IgnoreLog(mosquitto*, void*, int, const char*) {}

} // namespace

// Replaces an existing link. A failure along the way leaves the MqttLink object in place with
// bMqttConnected at 0, and its client may be null, which is why the other members test the client
// and not just the link.
void CZudiruvOperations::SetupMqttClient()
{
    const MqttSettings settings = MqttSettings::FromEnvironment();
    kandrel::CloseMqttLink(*this);
    linkSettings.Mqtt = new MqttLink(linkSettings.ConnectionInfo ? linkSettings.ConnectionInfo->IpAddress : std::string(), kandrel::LibraryVersionText());
    linkSettings.Mqtt->port = settings.port;
    linkSettings.bMqttConnected = 0;
    InitialiseMosquitto();
    // The address of `transfer` becomes the user data mosquitto hands to the callbacks, so that
    // object has to stay at this address for as long as the client exists.
    linkSettings.Mqtt->client = mosquitto_new(linkSettings.Mqtt->clientId.c_str(), linkSettings.Mqtt->cleanSession, &linkSettings.Mqtt->transfer);
    if (!linkSettings.Mqtt->client)
        return;
    mosquitto_message_callback_set(linkSettings.Mqtt->client, MqttLink::OnMessage);
    mosquitto_log_callback_set(linkSettings.Mqtt->client, IgnoreLog);
    mosquitto_connect_callback_set(linkSettings.Mqtt->client, Ignore);
    mosquitto_subscribe_callback_set(linkSettings.Mqtt->client, MqttLink::OnSubscribe);
    mosquitto_username_pw_set(linkSettings.Mqtt->client, settings.user.c_str(), settings.password.c_str());
    if (mosquitto_connect(linkSettings.Mqtt->client, linkSettings.Mqtt->host.c_str(), linkSettings.Mqtt->port, linkSettings.Mqtt->keepalive) != MOSQ_ERR_SUCCESS)
        return;
    linkSettings.Mqtt->connected = true;
    // Runs one network pass without waiting. The flag becomes 1 when both the connect call and
    // this pass succeed.
    linkSettings.bMqttConnected = mosquitto_loop(linkSettings.Mqtt->client, 0, 1) == MOSQ_ERR_SUCCESS ? 1 : 0;
}

// Needs the link from SetupMqttClient and a working Protocol connection, because the MAC that
// names the recipient is asked for there and not over MQTT. Without a usable answer the error is
// reported and the announcements still go out with the recipient name the link already holds.
void CZudiruvOperations::InitMqttIdentity()
{
    if (!linkSettings.Mqtt)
        return;
    MqttLink& link = *linkSettings.Mqtt;
    if (!Protocol.SendString("GET_MAC\r")) {
        kandrel::Report(Protocol, kandrel::err::NoAnswerBlankLine);
    } else if (Protocol.WaitFor(5, 0) != kReplyData || !link.SetRecipientFromMac(linkSettings.s_RxBuffer)) {
        kandrel::Report(Protocol, kandrel::err::NoAnswerBlankLine);
    }
    // Derived from mainrecipient, so it must follow SetRecipientFromMac; set earlier, it would
    // carry the old name into the second announcement.
    link.sensingunit = link.mainrecipient + "-SU";
    if (!link.client)
        return;
    char payload[kIdentityPayload] = {};
    std::snprintf(payload, sizeof payload, "%s", link.thisdevice.c_str());
    const std::string announcements[] = {
        "QUEL/" + link.thisdevice + "/" + link.version + "/" + link.mainrecipient + "/TRANSFER/send_IDs/0",
        "QUEL/" + link.thisdevice + "/" + link.version + "/" + link.sensingunit + "/TRANSFER/send_IDs/1",
    };
    for (const std::string& topic : announcements)
        mosquitto_publish(link.client, nullptr, topic.c_str(), kIdentityPayload, payload, 1, false);
}

// Gives 1 when the file arrived, 2 when the operator cancelled and 0 for bad arguments, a failed
// request, a lost connection, a failed transfer or a timeout. It blocks the caller and drives the
// network itself through mosquitto_loop.
int CZudiruvOperations::GetFileMqtt(const char* deviceFile, const char* localPath)
{
    if (!linkSettings.Mqtt || !linkSettings.Mqtt->client || !deviceFile || !localPath || !*localPath)
        return 0;
    MqttLink& link = *linkSettings.Mqtt;
    MqttTransfer& t = link.transfer;
    // Reset by assignment and not by a new object, because the client's callbacks hold this
    // address. Flags left from an earlier fetch would otherwise end the loop below at once.
    t = MqttTransfer{};
    t.targetPath = localPath;
    t.partPath = t.targetPath + ".part";
    mosquitto_reconnect(link.client);

    const MqttTopic request = link.ComposeTopic("mainrecipient", "CMD", "send_file");
    const std::string answer = MqttLink::AnswerTopic(request);
    // Subscribed before asking, so that a quick unit's answer cannot pass by unseen.
    t.acceptTopic = answer;
    mosquitto_subscribe(link.client, nullptr, answer.c_str(), 1);
    if (mosquitto_publish(link.client, nullptr, request.text.c_str(), static_cast<int>(std::strlen(deviceFile)),
                          deviceFile, 1, false) != MOSQ_ERR_SUCCESS) {
        link.Unsubscribe(answer);
        kandrel::Report(Protocol, kandrel::err::NoAnswerBlankLine);
        return 0;
    }

    // The limit covers the whole transfer and is not extended by arriving data.
    const std::int64_t deadline = kandrel::Clock::nowSeconds() + kFetchSeconds;
    int result = 0;
    for (;;) {
        // A pass waits at most a second for traffic, which bounds how long a cancel or the
        // deadline can go unnoticed.
        if (mosquitto_loop(link.client, kPassMs, 1) != MOSQ_ERR_SUCCESS) {
            kandrel::Report(Protocol, kandrel::err::MqttConnectFailed);
            break;
        }
        // Tested before the cancel flag, so a file completed in the same pass still counts as
        // fetched.
        if (t.done) {
            result = 1;
            break;
        }
        if (t.failed)
            break;
        if (run.s_bCancel != 0) {
            result = 2;
            break;
        }
        if (kandrel::Clock::nowSeconds() >= deadline)
            break;
    }
    link.Unsubscribe(answer);
    if (result != 1)
        std::remove(t.partPath.c_str()); // an unfinished transfer leaves the old file as it was
    return result;
}

namespace kandrel {

// May be called repeatedly, since deleting a null pointer does nothing. Clearing the pointer is
// what makes InitMqttIdentity and GetFileMqtt return early afterwards.
void CloseMqttLink(CZudiruvOperations& device)
{
    delete device.linkSettings.Mqtt;
    device.linkSettings.Mqtt = nullptr;
    device.linkSettings.bMqttConnected = 0;
}

} // namespace kandrel
