/*
 * Receives one camera picture over the device's MQTT link and shares that link's transfer record
 * with it. The constructor resets the record, names the files and the accepted topic, and
 * subscribes; the caller then sends its capture command, may call Pass, and calls Await. Await
 * runs the network loop until the record says done or failed, or until cancel or timeout. The
 * subscription ends with Await or, failing that, with the destructor, so an object serves for one
 * picture.
 */
#include "vision/CameraImageMessage.h"

#include "object/ErrorCatalogue.h"
#include "object/ErrorReport.h"
#include "object/ZudiruvOperations.h"
#include "util/Clock.h"
#include "link/MqttLink.h"
#include "vision/ImageLibraries.h"

#include <mosquitto.h>

#include <cstdio>

namespace kandrel::vision {

namespace {

constexpr int kPassMs = 1000;
constexpr int kSubscribeSeconds = 5;

// A received image counts only when it decodes; without the camera engine it cannot be checked.
bool Decodes(CZudiruvOperations& device, const std::string& path)
{
    const CameraEngine* engine = CameraEngineFor(device, "camera capture");
    return engine && engine->imageFileDecodes(path);
}

} // namespace

CameraImageMessage::CameraImageMessage(CZudiruvOperations& device, const std::string& imagePath)
    : device_(device), imagePath_(imagePath)
{
    if (!device.linkSettings.bMqttConnected || !device.linkSettings.Mqtt || !device.linkSettings.Mqtt->client)
        return;
    MqttLink& link = *device.linkSettings.Mqtt;
    // Must come before the subscription, which would otherwise go out on the connection that this
    // call replaces.
    mosquitto_reconnect(link.client);
    link.transfer = MqttTransfer{};
    link.transfer.image = true;
    link.transfer.targetPath = imagePath_;
    link.transfer.partPath = imagePath_ + ".part";
    topic_ = "QUEL/" + link.GetIdentity("sensingunit") + "/+/" + link.GetIdentity("thisdevice") + "/TRANSFER/get_image/#";
    link.transfer.acceptTopic = topic_;
    int mid = 0;
    subscribed_ = mosquitto_subscribe(link.client, &mid, topic_.c_str(), 1) == MOSQ_ERR_SUCCESS;
    if (!subscribed_) {
        link.transfer.acceptTopic.clear();
        return;
    }
    // The unit publishes the picture as soon as "GI=" reaches it, over another connection: unless
    // the broker has confirmed the subscription by then, the picture can pass by unseen and only
    // the file fetch after the whole wait brings it.
    const std::int64_t deadline = Clock::nowSeconds() + kSubscribeSeconds;
    // Only the acknowledgement of this very message id ends the wait early. Running out of time or
    // a loop error leaves the subscription marked as active, so Await still listens for the
    // picture.
    while (link.transfer.acknowledgedSubscription != mid && Clock::nowSeconds() < deadline)
        if (mosquitto_loop(link.client, Clock::realMs(kPassMs), 1) != MOSQ_ERR_SUCCESS)
            break;
}

CameraImageMessage::~CameraImageMessage()
{
    Unsubscribe();
}

void CameraImageMessage::Pass()
{
    if (subscribed_)
        mosquitto_loop(device_.linkSettings.Mqtt->client, Clock::realMs(kPassMs), 1);
}

bool CameraImageMessage::Await(int seconds)
{
    if (!subscribed_)
        return false;
    MqttTransfer& t = device_.linkSettings.Mqtt->transfer;
    const std::int64_t deadline = Clock::nowSeconds() + seconds;
    bool received = false;
    for (;;) {
        // Checked before cancel and deadline, so a picture completed during the last pass still
        // counts.
        if (t.done) {
            received = true;
            break;
        }
        if (t.failed || device_.run.s_bCancel != 0 || Clock::nowSeconds() >= deadline)
            break;
        if (mosquitto_loop(device_.linkSettings.Mqtt->client, Clock::realMs(kPassMs), 1) != MOSQ_ERR_SUCCESS) {
            Report(device_.Protocol, err::MqttConnectFailed);
            break;
        }
    }
    Unsubscribe();
    // A file that does not decode is removed and reported as not received; GetImage then fetches
    // the picture as an instrument file to the same path.
    if (received && !Decodes(device_, imagePath_)) {
        std::remove(imagePath_.c_str());
        received = false;
    }
    return received;
}

void CameraImageMessage::Unsubscribe()
{
    if (!subscribed_)
        return;
    // Cleared first, so that the destructor does nothing after Await has already unsubscribed.
    subscribed_ = false;
    if (device_.linkSettings.Mqtt) {
        device_.linkSettings.Mqtt->Unsubscribe(topic_);
        device_.linkSettings.Mqtt->transfer.acceptTopic.clear();
        std::remove(device_.linkSettings.Mqtt->transfer.partPath.c_str());
    }
}

} // namespace kandrel::vision
