/*
 * Builds and parses the seven-level topics exchanged with a network unit and turns the messages
 * that answer them into files on disk. ComposeTopic numbers a request and AnswerTopic derives from
 * it the subscription for the reply. OnMessage compares each arriving topic with acceptTopic and
 * passes the payload on as a file block or a whole image. Both kinds are written to partPath and
 * renamed to targetPath when complete, and the caller learns the result from the done and failed
 * flags of the shared MqttTransfer. SetRecipientFromMac has to succeed before topics can name the
 * unit, since both recipient names start out empty.
 */
#include "link/MqttLink.h"

#include <mosquitto.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <vector>

namespace {

// "5.45" of "Kandrel Version: 5.45": the text from its first digit on.
std::string VersionNumber(const std::string& text)
{
    const std::size_t at = text.find_first_of("0123456789");
    return at == std::string::npos ? std::string() : text.substr(at);
}

// A decimal field of a block header; false when it is empty, not decimal or absurdly long.
bool ReadNumber(std::string_view text, long& value)
{
    // Nine digits at most keep the value at 999,999,999 or below, which fits even a 32-bit long,
    // so the loop cannot overflow.
    if (text.empty() || text.size() > 9)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// Mode "wb" starts the file afresh and "ab" appends to it; a size of 0 still creates the file.
bool WriteFile(const std::string& path, const char* mode, const void* data, std::size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), mode);
    if (!file)
        return false;
    const bool wrote = size == 0 || std::fwrite(data, 1, size, file) == size;
    // The file is closed even after a failed write, and the close result counts because buffered
    // bytes may reach the disk only then.
    return std::fclose(file) == 0 && wrote;
}

// Ends a transfer as failed. The part file is removed only if this transfer wrote to it, so a
// failure before the first block leaves a file of that name alone.
void FailFile(MqttTransfer& t)
{
    t.lastBlock = 0;
    t.failed = true;
    if (t.written)
        std::remove(t.partPath.c_str());
    t.written = false;
}

// One block of a file answer: "<number>_<count>_<data>".
void ReceiveBlock(MqttTransfer& t, const char* payload, std::size_t size)
{
    const std::string_view text(payload, size);
    const std::size_t first = text.find('_');
    // Only the first two underscores separate fields, so the data may contain more: "2_5_a_b" is
    // block 2 of 5 with the data "a_b".
    const std::size_t second = first == std::string_view::npos ? first : text.find('_', first + 1);
    long number = 0;
    long count = 0;
    // Blocks must arrive in order without gaps. After block 2 only number 3 is accepted; a
    // repeated 2 or an early 4 fails the whole transfer, because blocks are appended without any
    // position.
    if (second == std::string_view::npos || !ReadNumber(text.substr(0, first), number)
        || !ReadNumber(text.substr(first + 1, second - first - 1), count) || number != t.lastBlock + 1
        || number > count) {
        FailFile(t);
        return;
    }
    const std::string_view data = text.substr(second + 1);
    if (!WriteFile(t.partPath, number == 1 ? "wb" : "ab", data.data(), data.size())) {
        t.written = true; // whatever part of it exists goes
        FailFile(t);
        return;
    }
    t.written = true;
    t.lastBlock = number;
    if (number == count) {
        t.lastBlock = 0;
        // The rename comes after the last block is written and closed, so the target name never
        // shows a half-received file.
        if (std::rename(t.partPath.c_str(), t.targetPath.c_str()) != 0) {
            FailFile(t);
            return;
        }
        t.done = true;
    }
}

// An image arrives whole in one message, so there is no block header or counter. An empty payload
// counts as a failure.
void ReceiveImage(MqttTransfer& t, const void* payload, std::size_t size)
{
    if (size == 0 || !WriteFile(t.partPath, "wb", payload, size) || std::rename(t.partPath.c_str(), t.targetPath.c_str()) != 0) {
        std::remove(t.partPath.c_str());
        t.failed = true;
        return;
    }
    t.written = true;
    t.done = true;
}

} // namespace

MqttSettings MqttSettings::FromEnvironment()
{
    MqttSettings s;
    if (const char* port = std::getenv("KANDREL_MQTT_PORT"); port && *port) {
        // Text without a leading number gives 0 and, like a value outside 1 to 65535, leaves the
        // default port in place.
        const long value = std::strtol(port, nullptr, 10);
        if (value > 0 && value < 65536)
            s.port = static_cast<int>(value);
    }
    if (const char* user = std::getenv("KANDREL_MQTT_USER"); user && *user)
        s.user = user;
    if (const char* password = std::getenv("KANDREL_MQTT_PASSWORD"); password && *password)
        s.password = password;
    return s;
}

MqttLink::MqttLink(std::string brokerHost, std::string libraryVersionText)
    : host(std::move(brokerHost)), clientId("Quenvari " + libraryVersionText)
{
    char name[16];
    // The low 16 bits of the time in seconds become four hex digits, so a time ending in 0xABCD
    // gives "Kandrel-abcd". The values repeat after 65,536 seconds, about 18 hours.
    std::snprintf(name, sizeof name, "%04x", static_cast<unsigned>(std::time(nullptr)) & 0xffffu);
    thisdevice = std::string("Kandrel-") + name;
    version = VersionNumber(libraryVersionText);
}

MqttLink::~MqttLink()
{
    if (client) {
        if (connected)
            mosquitto_disconnect(client);
        mosquitto_destroy(client);
    }
}

// An unknown key gives an empty string, which ComposeTopic would turn into an empty recipient
// level ("//") in the topic.
std::string MqttLink::GetIdentity(const std::string& key) const
{
    if (key == "company")
        return company;
    if (key == "thisdevice")
        return thisdevice;
    if (key == "version")
        return version;
    if (key == "mainrecipient")
        return mainrecipient;
    if (key == "sensingunit")
        return sensingunit;
    return {};
}

int MqttLink::Unsubscribe(const std::string& topic)
{
    // Acceptance ends here at once, even without a client, so messages still under way are ignored
    // before the broker has handled the request.
    if (transfer.acceptTopic == topic)
        transfer.acceptTopic.clear();
    return client ? mosquitto_unsubscribe(client, nullptr, topic.c_str()) : MOSQ_ERR_INVAL;
}

MqttTopic MqttLink::ComposeTopic(const std::string& recipientKey, const std::string& area, const std::string& action)
{
    MqttTopic t;
    t.company = company;
    t.sender = thisdevice;
    t.version = version;
    t.recipient = GetIdentity(recipientKey);
    t.area = area;
    t.action = action;
    // Incremented before use, so the first request of an object carries number 1. The answer
    // repeats the number, which ties it to its request.
    t.number = std::to_string(++messageCounter);
    t.text = t.company + "/" + t.sender + "/" + t.version + "/" + t.recipient + "/" + t.area + "/" + t.action + "/" + t.number;
    return t;
}

std::string MqttLink::AnswerTopic(const MqttTopic& request)
{
    // Sender and recipient change places, and '+' accepts any version of the unit. A request
    // "QUEL/A/5.45/B/X/Y/7" is answered under "QUEL/B/+/A/ANS/Y/7".
    return request.company + "/" + request.recipient + "/+/" + request.sender + "/ANS/" + request.action + "/" + request.number;
}

MqttTopic MqttLink::ParseTopic(const std::string& text)
{
    MqttTopic t;
    t.text = text;
    std::string* parts[] = {&t.company, &t.sender, &t.version, &t.recipient, &t.area, &t.action, &t.number};
    std::size_t start = 0;
    for (std::string* part : parts) {
        if (start > text.size())
            break;
        const std::size_t end = text.find('/', start);
        *part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Going one past the end stops the loop after the last level: "a/b" fills company and
        // sender and leaves the other parts empty. Levels after the seventh remain only in text.
        start = end == std::string::npos ? text.size() + 1 : end + 1;
    }
    return t;
}

std::string MqttLink::ImageTopic() const
{
    return "QUEL/" + sensingunit + "/+/" + thisdevice + "/TRANSFER/get_image/#";
}

bool MqttLink::SetRecipientFromMac(const std::string& reply)
{
    // These are the places of the last three bytes in a colon-separated address:
    // "00:11:22:0A:1B:2C" gives "0A1B2C" and the recipient "ZudiruvQMX-0A1B2C". Both names stay
    // unchanged when a digit is missing.
    static constexpr std::size_t kPlaces[] = {9, 10, 12, 13, 15, 16};
    const std::string text = reply.substr(0, 256);
    std::string digits;
    for (std::size_t at : kPlaces) {
        // Only hexadecimal digits may become part of a topic: '+', '#' or '/' would widen it.
        if (at >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[at])))
            return false;
        digits += text[at];
    }
    mainrecipient = "ZudiruvQMX-" + digits;
    sensingunit = mainrecipient + "-SU";
    return true;
}

// Records the message id so that a caller can compare it with the id of its own subscription
// request.
void MqttLink::OnSubscribe(mosquitto*, void* user, int mid, int, const int*)
{
    if (auto* t = static_cast<MqttTransfer*>(user))
        t->acknowledgedSubscription = mid;
}

// The client's user pointer must be an MqttTransfer or null, since it is cast without a check. The
// topic is tested before the size, so an oversized message on another topic cannot fail the
// running transfer.
void MqttLink::OnMessage(mosquitto*, void* user, const mosquitto_message* message)
{
    auto* t = static_cast<MqttTransfer*>(user);
    if (!t || !message || !message->topic || t->acceptTopic.empty() || message->payloadlen < 0)
        return;
    bool matches = false;
    if (mosquitto_topic_matches_sub(t->acceptTopic.c_str(), message->topic, &matches) != MOSQ_ERR_SUCCESS || !matches)
        return; // not the answer awaited: a late answer to an earlier request, or someone else's
    const auto size = static_cast<std::size_t>(message->payloadlen);
    if (size > MqttLink::kMaxPayload) {
        if (t->image) {
            // An image is written only once it has arrived whole, so there is no part file to
            // remove here.
            t->failed = true;
        } else {
            FailFile(*t);
        }
        return;
    }
    if (t->image)
        ReceiveImage(*t, message->payload, size);
    else
        ReceiveBlock(*t, static_cast<const char*>(message->payload), size);
}
