/*
 * Checks how a device manager ties its USB and TCP entry lists to the device objects made from
 * them. The usual path registers an entry, asks GetInstanceFor for the object at a list index, and
 * follows that object through the entry's weak Device link or LiveCount. Entries and objects have
 * separate lifetimes: a list can be emptied while its objects live on, and an object can go while
 * its entry stays. Two pointers can name the current device, the manager's own global instance and
 * GlobalDeviceInstance, so the removal tests look at both.
 */
#include "api/DeviceManager.h"
#include "object/Library.h"
#include "object/ZudiruvOperations.h"

#include <gtest/gtest.h>

using kandrel::DeviceManager;

namespace {

// Makes a handle value that is only good for comparing; it points at nothing and must not be
// dereferenced.
void* FakeFtdi(std::uintptr_t value)
{
    return reinterpret_cast<void*>(value);
}

// Keeps the library's global instance as it was before each test.
class DeviceManagerTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = GlobalDeviceInstance; }
    void TearDown() override { GlobalDeviceInstance = saved_; }

    // GoogleTest builds a new fixture for each test, so the lists start empty. The manager is
    // destroyed after TearDown, when the global pointer has already been put back.
    DeviceManager manager;

private:
    CZudiruvOperations* saved_ = nullptr;
};

TEST_F(DeviceManagerTest, UsbEntryGivesOneObjectCarryingItsFtdiIdentity)
{
    manager.AddDevice(DeviceConnectionInfo::MakeUsb(FakeFtdi(0x10), 0, "Zudiruv QMX"));
    manager.AddDevice(DeviceConnectionInfo::MakeUsb(FakeFtdi(0x20), 2, "Other adapter"));
    ASSERT_EQ(manager.UsbEntries().size(), 2u);
    EXPECT_EQ(manager.UsbEntries()[0]->bZudiruvDevice, 1);
    EXPECT_EQ(manager.UsbEntries()[1]->bZudiruvDevice, 0);

    // List position and USB index differ on purpose: the entry at position 1 was registered with
    // index 2, and the object must carry the 2.
    CZudiruvOperations* device = manager.GetInstanceFor(manager.UsbEntries(), 1);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(manager.GetInstanceFor(manager.UsbEntries(), 1), device);
    EXPECT_EQ(manager.LiveCount(), 1u);
    EXPECT_EQ(device->Protocol.nUsbDeviceIndex, 2);
    EXPECT_EQ(device->Protocol.hFtdi, FakeFtdi(0x20));
    EXPECT_EQ(manager.GetInstanceFor(manager.UsbEntries(), 2), nullptr);
    EXPECT_EQ(manager.GetInstanceFor(manager.UsbEntries(), -1), nullptr);
}

TEST_F(DeviceManagerTest, DescriptionMustMatchExactly)
{
    // 63 characters plus "tail" make 67, so the cut leaves exactly this string, which the last
    // lookup then finds.
    const std::string long63(63, 'd');
    manager.AddDevice(DeviceConnectionInfo::MakeUsb(nullptr, 0, "Zudiruv X1"));
    manager.AddDevice(DeviceConnectionInfo::MakeUsb(nullptr, 1, (long63 + "tail").c_str()));
    // One character too few and one too many: neither a prefix nor an extension may match.
    EXPECT_EQ(manager.GetUsbDeviceByDescription("Zudiruv X"), nullptr);
    EXPECT_EQ(manager.GetUsbDeviceByDescription("Zudiruv X12"), nullptr);
    EXPECT_EQ(manager.GetUsbDeviceByDescription(nullptr), nullptr);
    CZudiruvOperations* device = manager.GetUsbDeviceByDescription("Zudiruv X1");
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->Protocol.nUsbDeviceIndex, 0);
    // Descriptions keep at most 63 characters.
    EXPECT_NE(manager.GetUsbDeviceByDescription(long63.c_str()), nullptr);
}

TEST_F(DeviceManagerTest, RemovedObjectIsReplacedByANewOneForTheSameEntry)
{
    EXPECT_EQ(manager.CreateTcpDevice(), 0);
    manager.TcpEntries()[0]->SetTcpAddress("192.0.2.7", 9760);
    std::weak_ptr<CZudiruvOperations> first;
    CZudiruvOperations* device = manager.GetInstanceFor(manager.TcpEntries(), 0);
    ASSERT_NE(device, nullptr);
    // A weak pointer watches the object without keeping it alive, so it can show that the removal
    // destroyed it.
    first = manager.TcpEntries()[0]->Device;
    // Values that a new object does not have, so the last checks can tell a fresh object from the
    // old one even if both get the same address.
    device->Protocol.nActualBaudRate = 9600;
    device->Protocol.bPortClosed = 0;

    EXPECT_EQ(manager.RemoveInstance(device), 1);
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(manager.RemoveInstance(device), 0);
    EXPECT_EQ(manager.TcpEntries().size(), 1u);

    CZudiruvOperations* again = manager.GetInstanceFor(manager.TcpEntries(), 0);
    ASSERT_NE(again, nullptr);
    // The address survives because it is kept in the entry, which stayed in the list and is shared
    // with the new object.
    EXPECT_EQ(again->linkSettings.ConnectionInfo->IpAddress, "192.0.2.7");
    EXPECT_EQ(again->linkSettings.ConnectionInfo->nPort, 9760);
    EXPECT_EQ(again->Protocol.bPortClosed, 1);
    EXPECT_EQ(again->Protocol.nActualBaudRate, 0);
}

TEST_F(DeviceManagerTest, TcpIndexesCountFromZero)
{
    EXPECT_EQ(manager.CreateTcpDevice(), 0);
    EXPECT_EQ(manager.CreateTcpDevice(), 1);
    EXPECT_EQ(manager.CreateTcpDevice(), 2);
    EXPECT_EQ(manager.AllEntries().size(), 3u);
    EXPECT_EQ(manager.TcpEntries()[2]->nType, DeviceConnectionInfo::kNone);
}

TEST_F(DeviceManagerTest, ClearingTheListsKeepsTheObjectsAlive)
{
    manager.AddDevice(DeviceConnectionInfo::MakeUsb(nullptr, 0, "Zudiruv"));
    // Holding the entry keeps its Device link readable after the list has let go of it.
    auto entry = manager.UsbEntries()[0];
    ASSERT_NE(manager.GetInstanceFor(manager.UsbEntries(), 0), nullptr);

    // What discovery does: empty the lists, register the network units.
    manager.ClearDevices();
    auto unit = std::make_shared<DeviceConnectionInfo>();
    unit->SetTcpAddress("192.0.2.9", 9760);
    manager.AddDevice(unit);

    EXPECT_TRUE(manager.UsbEntries().empty());
    EXPECT_EQ(manager.TcpEntries().size(), 1u);
    EXPECT_EQ(manager.AllEntries().size(), 1u);
    EXPECT_FALSE(entry->Device.expired());
    // The one live object is that of the cleared USB entry; no object was requested for the
    // network unit.
    EXPECT_EQ(manager.LiveCount(), 1u);
}

TEST_F(DeviceManagerTest, GlobalLinkMovesOnlyToRegisteredObjects)
{
    manager.CreateUnconnectedGlobalInstance();
    CZudiruvOperations* first = manager.GetGlobalInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Protocol.nUsbDeviceIndex, -1);
    EXPECT_TRUE(manager.AllEntries().empty()); // its entry is in no list

    manager.CreateUnconnectedGlobalInstance();
    CZudiruvOperations* second = manager.GetGlobalInstance();
    EXPECT_NE(second, first);
    EXPECT_TRUE(manager.IsRegistered(first)); // the old global object stays registered

    // Built without the manager, so it is not registered and naming it as global must change
    // nothing.
    auto stranger = std::make_unique<CZudiruvOperations>(nullptr);
    manager.SetGlobalInstance(stranger.get());
    EXPECT_EQ(manager.GetGlobalInstance(), second);
    manager.SetGlobalInstance(first);
    EXPECT_EQ(manager.GetGlobalInstance(), first);
}

TEST_F(DeviceManagerTest, DroppingTheGlobalObjectClearsEveryLinkToIt)
{
    manager.CreateUnconnectedGlobalInstance();
    // The manager does not set this pointer here, so the test does, to see that the removal clears
    // both links.
    GlobalDeviceInstance = manager.GetGlobalInstance();
    EXPECT_EQ(manager.RemoveInstance(GlobalDeviceInstance), 1);
    EXPECT_EQ(GlobalDeviceInstance, nullptr);
    EXPECT_EQ(manager.GetGlobalInstance(), nullptr);

    manager.CreateTcpDevice();
    CZudiruvOperations* tcp = manager.GetInstanceFor(manager.TcpEntries(), 0);
    manager.SetGlobalInstance(tcp);
    GlobalDeviceInstance = tcp;
    manager.CloseAll();
    EXPECT_EQ(GlobalDeviceInstance, nullptr);
    EXPECT_EQ(manager.LiveCount(), 0u);
    // CloseAll destroys the object but leaves its entry in the list.
    EXPECT_TRUE(manager.TcpEntries()[0]->Device.expired());
}

TEST_F(DeviceManagerTest, FreeingTheManagerDestroysItsObjects)
{
    std::weak_ptr<CZudiruvOperations> device;
    {
        DeviceManager local;
        local.CreateTcpDevice();
        local.GetInstanceFor(local.TcpEntries(), 0);
        device = local.TcpEntries()[0]->Device;
        // Shows the object was alive inside the scope, so its expiry below is due to the manager's
        // destructor.
        EXPECT_FALSE(device.expired());
    }
    EXPECT_TRUE(device.expired());
}

} // namespace
