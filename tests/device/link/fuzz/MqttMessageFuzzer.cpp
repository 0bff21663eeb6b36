// Fuzz target of the network unit's MQTT messages: the unit's "GET_MAC" reply, then messages
// separated by "\n#\n", each a topic line and its payload, delivered as the broker delivers them
// to a file transfer (or, for get_image topics, an image transfer) in a private folder.
#include "../../../support/FuzzInput.h"
#include "link/MqttLink.h"

#include <mosquitto.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = input.find("\n#\n", start);
        parts.push_back(input.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 3;
    }

    MqttLink link("127.0.0.1", "Kandrel Version: 5.45");
    link.thisdevice = "Kandrel-0000"; // named after the clock otherwise; the corpus addresses this one
    link.SetRecipientFromMac(std::string(parts.front()));
    const std::string& folder = tessora::fuzz::folder();
    for (std::size_t k = 1; k < parts.size(); ++k) {
        const std::string_view part = parts[k];
        const std::size_t lineEnd = std::min(part.find('\n'), part.size());
        std::string topic(part.substr(0, lineEnd));
        const std::string_view payload = part.substr(std::min(lineEnd + 1, part.size()));
        const MqttTopic parsed = MqttLink::ParseTopic(topic);
        MqttTransfer& t = link.transfer;
        if (t.acceptTopic.empty() || t.done || t.failed) {
            t = {};
            t.image = parsed.action == "get_image";
            t.acceptTopic = t.image ? link.ImageTopic() : "QUEL/+/+/" + link.thisdevice + "/TRANSFER/get_file/#";
            t.targetPath = folder + "/received";
            t.partPath = folder + "/received.part";
        }
        std::string bytes(payload);
        mosquitto_message message{};
        message.topic = topic.data();
        message.payload = bytes.data();
        message.payloadlen = static_cast<int>(bytes.size());
        MqttLink::OnMessage(nullptr, &t, &message);
    }
    std::remove((folder + "/received").c_str());
    std::remove((folder + "/received.part").c_str());
    return 0;
}
