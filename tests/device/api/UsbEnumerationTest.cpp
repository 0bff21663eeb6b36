// Enumeration mode against the stand-in FTDI driver (simulator/ftd2xx): the devices it lists are
// the ones KANDREL_SIMFTDI_DEVICES names. Own program: the driver is loaded once per process.
#include "object/DeviceConnectionInfo.h"
#include "object/Library.h"
#include "object/ZudiruvOperations.h"
#include "kandrel/kandrel.h"
#include "link/FtdiLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The driver settings are put in the environment before a test loads the library; each test names
// its own devices. TearDown must empty the device lists again, since the tests share one process.
class UsbEnumeration : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("KANDREL_FTD2XX", TESSORA_BINARY_DIR "/simulator/libftd2xx.so", 1);
        ::unsetenv("KANDREL_SIMFTDI_VERSION");
        ::unsetenv("KANDREL_SIMFTDI_SOCKET");
    }
    void TearDown() override
    {
        // With this flag set the clean-up also frees the global instance; without it a usable one
        // would remain for the next test. The flag is cleared afterwards because it outlives the
        // call.
        Zudiruv_Set_s_bCloseLibrary(1);
        Zudiruv_CleanLibrary_d();
        Zudiruv_Set_s_bCloseLibrary(0);
    }

    static std::vector<std::string> Descriptions()
    {
        std::vector<std::string> texts;
        for (unsigned i = 0; i < Zudiruv_Get_uNumUSBDevices_d(); ++i) {
            // Filled beforehand, so a call that writes nothing shows up as "unset" in the
            // comparison.
            char text[64] = "unset";
            Zudiruv_Get_USBDeviceDescriptionByIndex_d(i, text);
            texts.emplace_back(text);
        }
        return texts;
    }

    // Turns the public handle back into the object behind it, so tests can look at fields the
    // exported interface does not show.
    static CZudiruvOperations* Object(ZudiruvDevice handle) { return static_cast<CZudiruvOperations*>(handle); }
};

TEST_F(UsbEnumeration, ListsTheAttachedDevicesAndTheFirstBecomesGlobal)
{
    ::setenv("KANDREL_SIMFTDI_DEVICES", "Serial Cable;Zudiruv T100;Zudiruv T50", 1);
    // Argument 0 selects enumeration, which the cleared single-connection flag below confirms.
    EXPECT_NE(Zudiruv_InitLibrary_d(0), 0);
    EXPECT_EQ(Zudiruv_Get_s_bSingleConnection_d(), 0);
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"Serial Cable", "Zudiruv T100", "Zudiruv T50"}));

    ZudiruvDevice first = Zudiruv_Get_USBDeviceByIndex_d(0);
    ASSERT_NE(first, nullptr);
    // Position in the list decides, not the name: the plain serial cable becomes the global
    // device.
    EXPECT_EQ(Zudiruv_Get_Device_d(), first);
    ZudiruvDevice t50 = Zudiruv_Get_USBDeviceByDescription_d("Zudiruv T50");
    ASSERT_NE(t50, nullptr);
    EXPECT_EQ(t50, Zudiruv_Get_USBDeviceByIndex_d(2));
    EXPECT_EQ(Object(t50)->Protocol.nUsbDeviceIndex, 2);
    // The device already holds an open driver handle before OpenPort is called.
    EXPECT_NE(Object(t50)->Protocol.hFtdi, nullptr);
    EXPECT_EQ(Object(t50)->linkSettings.ConnectionInfo->bZudiruvDevice, 1);
    // The flag tells instruments from other devices: set for "Zudiruv T50", clear for "Serial
    // Cable".
    EXPECT_EQ(Object(first)->linkSettings.ConnectionInfo->bZudiruvDevice, 0);

    // An enumerated object opens its own device, not the first one named like an instrument.
    EXPECT_EQ(Object(t50)->Protocol.OpenPort(0, 115200), 1);
    // Index 1 here would mean that the search had stopped at the T100.
    EXPECT_EQ(Object(t50)->Protocol.nUsbDeviceIndex, 2);
}

TEST_F(UsbEnumeration, EnumeratingAgainFindsEveryDeviceAgain)
{
    // Device 0 gets the global object, device 1 an object of its own, device 2 none: all three
    // must be released by the clean-up that a second enumeration starts with.
    ::setenv("KANDREL_SIMFTDI_DEVICES", "Cable A;Zudiruv T100;Cable B", 1);
    Zudiruv_InitLibrary_d(0);
    // This request is what gives device 1 its own object.
    ASSERT_NE(Zudiruv_Get_USBDeviceByIndex_d(1), nullptr);
    Zudiruv_InitLibrary_d(0);
    // A device still held open from the first round could not be opened again and would be missing
    // from this list.
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"Cable A", "Zudiruv T100", "Cable B"}));
}

TEST_F(UsbEnumeration, NoDeviceLeavesAnUnconnectedGlobalInstance)
{
    ::setenv("KANDREL_SIMFTDI_DEVICES", "", 1);
    Zudiruv_InitLibrary_d(0);
    EXPECT_EQ(Zudiruv_Get_uNumUSBDevices_d(), 0u);
    ASSERT_NE(Zudiruv_Get_Device_d(), nullptr);
    // An index of -1 marks an object without a USB device.
    EXPECT_EQ(Object(Zudiruv_Get_Device_d())->Protocol.nUsbDeviceIndex, -1);
    char text[64] = "unset";
    Zudiruv_Get_USBDeviceDescriptionByIndex_d(0, text);
    // An index outside the list overwrites the buffer with an empty text instead of leaving it
    // alone.
    EXPECT_STREQ(text, "");
}

TEST_F(UsbEnumeration, ADeviceThatDoesNotOpenIsLeftOut)
{
    ::setenv("KANDREL_SIMFTDI_DEVICES", "Busy Cable;Zudiruv T100", 1);
    ASSERT_EQ(kandrel::LoadFtdiLibrary(), 0);
    kandrel::FtHandle busy = nullptr;
    // The test keeps device 0 open itself, so enumeration cannot open it.
    ASSERT_EQ(kandrel::Ftdi().Open(0, &busy), kandrel::kFtOk);
    Zudiruv_InitLibrary_d(0);
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"Zudiruv T100"}));
    // The T100 is first in the list but keeps the driver's index 1; the two numberings differ once
    // a device is left out.
    EXPECT_EQ(Object(Zudiruv_Get_Device_d())->Protocol.nUsbDeviceIndex, 1);
    EXPECT_TRUE(kandrel::CloseFtdiDevice(busy));
}

TEST_F(UsbEnumeration, DestroyedObjectClosesItsUsbDevice)
{
    ::setenv("KANDREL_SIMFTDI_DEVICES", "Zudiruv T100", 1);
    ASSERT_EQ(kandrel::LoadFtdiLibrary(), 0);
    kandrel::FtHandle handle = nullptr;
    kandrel::FtEepromTexts texts;
    ASSERT_TRUE(kandrel::OpenDescribedFtdiDevice(0, handle, texts));
    // The entry is shared with the object and outlives it, so its handle can be examined after the
    // destruction.
    auto entry = DeviceConnectionInfo::MakeUsb(handle, 0, texts.Description);
    // Builds the object and destroys it at once; the destructor is what is being tested.
    std::make_unique<CZudiruvOperations>(entry).reset();
    EXPECT_EQ(entry->hFtdi, nullptr);
    // Opening succeeds only if the device was really closed, not merely forgotten by the entry.
    ASSERT_TRUE(kandrel::OpenDescribedFtdiDevice(0, handle, texts)); // free again
    EXPECT_TRUE(kandrel::CloseFtdiDevice(handle));
}

TEST_F(UsbEnumeration, OldDriverIsReportedWhenTheEnumeratedDeviceOpens)
{
    ::setenv("KANDREL_SIMFTDI_DEVICES", "Zudiruv T50", 1);
    ::setenv("KANDREL_SIMFTDI_VERSION", "old", 1);
    // An earlier test may have left the driver loaded; it has to be loaded anew to take up the
    // version set above.
    kandrel::UnloadFtdiLibraryForTests();
    Zudiruv_InitLibrary_d(0);
    unsigned version = 0;
    EXPECT_EQ(Zudiruv_GetUSBDriver(&version), 0);
    EXPECT_EQ(version, 0x00030111u);
    CZudiruvOperations* device = Object(Zudiruv_Get_Device_d());
    ASSERT_NE(device, nullptr);
    // An old driver does not stop the port from opening; it is only recorded as the last error.
    EXPECT_EQ(device->Protocol.OpenPort(0, 0), 1);
    EXPECT_EQ(device->run.nLastError, 0x120A);
    EXPECT_EQ(device->Protocol.nUsbDeviceIndex, 0);
    // Unloaded again so that a later test does not inherit the old version.
    kandrel::UnloadFtdiLibraryForTests();
}

} // namespace
