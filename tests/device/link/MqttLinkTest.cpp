// The MQTT link of a network unit against a real broker, with the simulator joined as the unit.
#include "NetworkUnitOnBroker.h"
#include "link/MqttLink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

using tessora::test::NetworkUnitOnBroker;

namespace {

// Byte i is (i * 7 + 3) % 256, which repeats only after 256 bytes. Blocks of 4000 bytes therefore
// start on different values (3, 99 and 195 at offsets 0, 4000 and 8000), so a lost or swapped
// block changes the text. The fetch tests rely on the simulator's "putfile" producing the same
// bytes.
std::string Pattern(std::size_t length)
{
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>((i * 7 + 3) % 256);
    return bytes;
}

// A missing file reads as an empty string, just like an empty one, so a comparison needs non-empty
// expected bytes to prove that the file is there.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Exists(const std::string& path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

class MqttLinkTest : public NetworkUnitOnBroker {
protected:
    void SetUp() override
    {
        // Cuts the socket's path before its last slash. The folder has no trailing slash, which is
        // why the names appended to it begin with one.
        folder = sim.usbSocket.substr(0, sim.usbSocket.rfind('/'));
        target = folder + "/fetched.bin";
        // A fatal assertion inside Connect only leaves Connect; this wrapper ends SetUp too, and
        // gtest then skips the test body.
        ASSERT_NO_FATAL_FAILURE(Connect(folder));
    }
    void TearDown() override
    {
        // Files a test never made are simply not removed, as the result of remove is ignored.
        for (const char* name : {"/fetched.bin", "/fetched.bin.part", "/Zudiruv_ini.txt"})
            std::remove((folder + name).c_str());
        // The override hides the base version, which must still run to clear the broker's
        // environment variables.
        NetworkUnitOnBroker::TearDown();
    }

    std::string folder;
    std::string target;
};

} // namespace

TEST_F(MqttLinkTest, IdentityIsAnnouncedToTheUnitAndItsSensingUnit)
{
    const MqttLink& link = *device->linkSettings.Mqtt;
    EXPECT_EQ(link.GetIdentity("mainrecipient"), "ZudiruvQMX-aabbcc");
    EXPECT_EQ(link.GetIdentity("sensingunit"), "ZudiruvQMX-aabbcc-SU");
    EXPECT_EQ(link.GetIdentity("company"), "QUEL");
    EXPECT_EQ(link.GetIdentity("thisdevice").rfind("Kandrel-", 0), 0u);
    EXPECT_EQ(link.GetIdentity("anything"), "");
    const std::string me = link.GetIdentity("thisdevice");
    const std::string prefix = "QUEL/" + me + "/" + link.GetIdentity("version") + "/";
    // The announcements leave with the next network pass; a fetch runs passes. QoS 1 delivers at
    // least once, so a reconnect may bring one twice.
    EXPECT_EQ(device->GetFileMqtt("missing.bin", target.c_str()), 0);
    // The last level is a number that differs between the two announcements, 0 for the unit and 1
    // for its sensing unit.
    const std::set<std::string> expected = {prefix + "ZudiruvQMX-aabbcc/TRANSFER/send_IDs/0",
                                            prefix + "ZudiruvQMX-aabbcc-SU/TRANSFER/send_IDs/1"};
    // Declared outside the predicate so that a time-out can print what the last attempt saw. Being
    // a set, it absorbs a repeated delivery.
    std::set<std::string> topics;
    ASSERT_TRUE(sim.WaitForTranscript([&](const auto& t) {
        // Each attempt collects afresh from the transcript it is handed.
        topics.clear();
        for (const auto& e : t)
            if (e[0] == "mqtt-ids") {
                topics.insert(e[1]);
                EXPECT_EQ(e[2].rfind(me + "\\x00", 0), 0u) << "the name and its terminator: " << e[2];
            }
        return topics == expected;
    })) << ::testing::PrintToString(topics);
}

TEST_F(MqttLinkTest, ThreeBlockFileArrivesWhole)
{
    ASSERT_EQ(sim.Control("putfile chart.bin 10000"), "ok");
    // 10000 bytes in blocks of 4000 make three: 4000, 4000 and 2000.
    ASSERT_EQ(sim.Control("mqtt_block 4000"), "ok");
    EXPECT_EQ(device->GetFileMqtt("chart.bin", target.c_str()), 1);
    EXPECT_EQ(ReadFile(target), Pattern(10000));
    EXPECT_FALSE(Exists(target + ".part"));
    const auto requests = sim.Entries("mqtt-request");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0][2], "chart.bin");
    EXPECT_EQ(requests[0][1].substr(requests[0][1].size() - 16), "/CMD/send_file/1") << "the first request is number 1";

    EXPECT_EQ(device->GetFileMqtt("chart.bin", target.c_str()), 1);
    // The first topic's length serves for the second as well, because both numbers have one digit;
    // the compared tail is 16 characters.
    EXPECT_EQ(sim.Entries("mqtt-request").back()[1].substr(requests[0][1].size() - 16), "/CMD/send_file/2");
}

TEST_F(MqttLinkTest, BlockOutOfOrderFailsAndLeavesTheOldFile)
{
    {
        // The inner scope closes the stream, so the old text is on disk before the fetch starts.
        std::ofstream old(target, std::ios::binary);
        old << "the file as it was";
    }
    ASSERT_EQ(sim.Control("putfile chart.bin 10000"), "ok");
    ASSERT_EQ(sim.Control("mqtt_block 4000"), "ok");
    ASSERT_EQ(sim.Control("mqtt_skip 2"), "ok");
    EXPECT_EQ(device->GetFileMqtt("chart.bin", target.c_str()), 0);
    EXPECT_EQ(ReadFile(target), "the file as it was");
    EXPECT_FALSE(Exists(target + ".part"));

    // The next transfer starts afresh.
    EXPECT_EQ(device->GetFileMqtt("chart.bin", target.c_str()), 1);
    // The skip is not switched off in between, so this success also needs it to affect one
    // transfer only.
    EXPECT_EQ(ReadFile(target), Pattern(10000));
}

TEST_F(MqttLinkTest, CancelEndsTheFetchWithTwo)
{
    device->run.s_bCancel = 1;
    // The flag is already set when the fetch begins; 2 keeps a cancel apart from failure (0) and
    // success (1).
    EXPECT_EQ(device->GetFileMqtt("nothing-answers-this", target.c_str()), 2);
    device->run.s_bCancel = 0;
    EXPECT_FALSE(Exists(target));
}

TEST(MqttTopics, AnswerTopicAndParsing)
{
    MqttLink link("127.0.0.1", "Kandrel Version: 5.45");
    EXPECT_EQ(link.GetIdentity("version"), "5.45");
    EXPECT_TRUE(link.SetRecipientFromMac("00:1f:7b:0a:b1:c9"));
    EXPECT_EQ(link.GetIdentity("mainrecipient"), "ZudiruvQMX-0ab1c9");
    EXPECT_FALSE(link.SetRecipientFromMac("00:1f:7b:0a:+1:c9")) << "no wildcard can enter a topic";
    EXPECT_FALSE(link.SetRecipientFromMac("short"));
    const MqttTopic request = link.ComposeTopic("mainrecipient", "CMD", "send_file");
    EXPECT_EQ(request.number, "1");
    // The answer swaps the roles: the unit becomes the sender and this device the recipient. The
    // wildcard accepts any version of the unit, and the repeated number ties the answer to its
    // request.
    EXPECT_EQ(MqttLink::AnswerTopic(request), "QUEL/ZudiruvQMX-0ab1c9/+/" + link.thisdevice + "/ANS/send_file/1");
    const MqttTopic parsed = MqttLink::ParseTopic(request.text);
    EXPECT_EQ(parsed.sender, link.thisdevice);
    EXPECT_EQ(parsed.version, "5.45");
    EXPECT_EQ(parsed.recipient, "ZudiruvQMX-0ab1c9");
    EXPECT_EQ(parsed.action, "send_file");
    EXPECT_EQ(parsed.number, "1");
}
