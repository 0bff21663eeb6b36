// The camera image of a network unit, published by its sensing unit over MQTT while the capture
// command runs. Subscribed before the command goes out, so that a quick unit cannot be missed.
#pragma once

#include <string>

class CZudiruvOperations;

namespace kandrel::vision {

class CameraImageMessage {
public:
    // Subscribes when the device's MQTT link is up; otherwise the object does nothing.
    CameraImageMessage(CZudiruvOperations& device, const std::string& imagePath);
    ~CameraImageMessage();
    CameraImageMessage(const CameraImageMessage&) = delete;
    CameraImageMessage& operator=(const CameraImageMessage&) = delete;

    bool Active() const { return subscribed_; }
    // One network pass, so that the broker keeps the link and early messages are taken in.
    void Pass();
    // Waits up to `seconds` clock seconds; true when an image arrived on the subscribed topic and
    // decodes. An empty message, a cancel or a link error ends the wait at once.
    bool Await(int seconds);

private:
    void Unsubscribe();

    CZudiruvOperations& device_;
    std::string imagePath_;
    std::string topic_;
    bool subscribed_ = false;
};

} // namespace kandrel::vision
