// The device library as a client loads it: the network engine (and Avahi, D-Bus, libmosquitto and
// OpenSSL with it) stays out of the process until the first discovery, which then loads it.
#include "kandrel/files.h"
#include "../../support/ProcessMaps.h"

#include <gtest/gtest.h>

using tessora::test::Mapped;

TEST(NetworkEngineLoading, TheFirstDiscoveryLoadsTheNetworkLibraries)
{
    for (const char* library : {"libKandrelNetwork64", "libavahi-client", "libmosquitto", "libcrypto"})
        EXPECT_FALSE(Mapped(library)) << library;
    // No wait: the browse starts and is cancelled at once, whatever the host's daemon answers.
    EXPECT_GE(Zudiruv_DiscoverTCPDevices(0), 0);
    for (const char* library : {"libKandrelNetwork64", "libavahi-client", "libmosquitto"})
        EXPECT_TRUE(Mapped(library)) << library;
}
