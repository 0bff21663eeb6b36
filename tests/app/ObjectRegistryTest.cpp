/*
 * Checks a registry that stores object pointers under string names and hands them back by name and
 * type. A lookup that misses on either gives null. The first test goes through the shared instance
 * from objectRegistry(), while the others each build their own, so their names cannot collide.
 */
#include "foundation/ObjectRegistry.h"

#include <QBuffer>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {
struct Manager {
    int id = 0;
};
// Same layout as Manager on purpose: only the type differs, so a match on it would mean the type
// was ignored.
struct OtherManager {
    int id = 0;
};
} // namespace

TEST(ObjectRegistry, LookupsGiveNullBeforeRegistrationAndNeverInsert)
{
    ObjectRegistry& registry = objectRegistry();
    EXPECT_EQ(&registry, &objectRegistry());
    EXPECT_EQ(registeredObject<Manager>("NoxSyncManager"), nullptr);
    // Asked after the failed lookup, to show that the miss left no empty entry behind.
    EXPECT_FALSE(registry.contains("NoxSyncManager"));
    Manager manager;
    registry.registerObject("NoxSyncManager", &manager);
    EXPECT_EQ(registeredObject<Manager>("NoxSyncManager"), &manager);
}

TEST(ObjectRegistry, AnObjectIsFoundOnlyUnderItsOwnType)
{
    ObjectRegistry registry;
    Manager manager;
    QVariantMap stamps;
    registry.registerObject("ChartNoxFoldersManager", &manager);
    registry.registerObject("NoxFoldersDateTime", &stamps);
    EXPECT_EQ(registry.lookup<OtherManager>("ChartNoxFoldersManager"), nullptr);
    EXPECT_EQ(registry.lookup<QVariantMap>("ChartNoxFoldersManager"), nullptr);
    EXPECT_EQ(registry.lookup<Manager>("ChartNoxFoldersManager"), &manager);
    EXPECT_EQ(registry.lookup<QVariantMap>("NoxFoldersDateTime"), &stamps);
}

TEST(ObjectRegistry, AQObjectIsFoundUnderItsBaseClassesToo)
{
    ObjectRegistry registry;
    QBuffer derived; // a QIODevice
    QObject plain;
    registry.registerObject("Manager", &derived);
    registry.registerObject("Plain", &plain);
    EXPECT_EQ(registry.lookup<QIODevice>("Manager"), &derived);
    EXPECT_EQ(registry.lookup<QBuffer>("Manager"), &derived);
    EXPECT_EQ(registry.lookup<QObject>("Manager"), &derived);
    // The name exists, but a plain QObject is no QIODevice, so the cast down gives null.
    EXPECT_EQ(registry.lookup<QIODevice>("Plain"), nullptr);
    EXPECT_EQ(registry.lookup<Manager>("Manager"), nullptr);
}

TEST(ObjectRegistry, ReadersAndAWriterMayRunTogether)
{
    ObjectRegistry registry;
    Manager objects[50];
    std::thread writer([&] {
        for (int i = 0; i < 50; ++i)
            registry.registerObject(QString::number(i), &objects[i]);
    });
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                Manager* found = registry.lookup<Manager>(QString::number(i));
                // Reader 7 may come before the writer's seventh entry and get null, but never
                // another index's pointer.
                EXPECT_TRUE(found == nullptr || found == &objects[i]);
            }
        });
    // Once the writer is joined, entry 49 must be found; joining the readers too keeps the
    // captured locals alive while threads use them.
    writer.join();
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(registry.lookup<Manager>("49"), &objects[49]);
}
