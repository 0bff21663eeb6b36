// A network unit on the simulator joined to a real mosquitto broker on loopback, and a device object
// connected to the unit over TCP and to the broker as the library (its MQTT account through the
// environment). Shared by the MQTT link and camera capture tests.
#pragma once

#include "LinkTestDevice.h"
#include "../../support/MosquittoBroker.h"
#include "../../support/SimulatorFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tessora::test {

class NetworkUnitOnBroker : public ::testing::Test {
protected:
    // Joins the unit to the broker and initialises the device with `folder` as its working folder.
    void Connect(const std::string& folder)
    {
        ASSERT_TRUE(broker.Started());
        ASSERT_TRUE(sim.Started());
        ASSERT_EQ(sim.Control("mqtt " + std::to_string(broker.port) + " unit unit-secret"), "ok");
        ::setenv("KANDREL_MQTT_PORT", std::to_string(broker.port).c_str(), 1);
        ::setenv("KANDREL_MQTT_USER", "library", 1);
        ::setenv("KANDREL_MQTT_PASSWORD", "library-secret", 1);
        std::snprintf(device->paths.s_pZudiruvPath, sizeof device->paths.s_pZudiruvPath, "%s", folder.c_str());
        device->linkSettings.ConnectionInfo->SetTcpAddress("127.0.0.1", sim.tcpPort);
        ASSERT_EQ(device->Init(0, 0), 1);
        ASSERT_EQ(device->linkSettings.bMqttConnected, 1);
        ASSERT_NE(device->linkSettings.Mqtt, nullptr);
    }
    void TearDown() override
    {
        ::unsetenv("KANDREL_MQTT_PORT");
        ::unsetenv("KANDREL_MQTT_USER");
        ::unsetenv("KANDREL_MQTT_PASSWORD");
    }

    MosquittoBroker broker{{{"library", "library-secret"}, {"unit", "unit-secret"}}};
    SimulatorProcess sim{"qmx-pvq"};
    LinkTestDevice device;
};

} // namespace tessora::test
