#include "foundation/ObjectRegistry.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(ObjectRegistry, LookupsGiveNullBeforeRegistrationAndNeverInsert)
{
    ObjectRegistry& registry = objectRegistry();
    EXPECT_EQ(&registry, &objectRegistry());
    EXPECT_EQ(registry.lookup("NoxSyncManager"), nullptr);
    EXPECT_FALSE(registry.contains("NoxSyncManager"));
    int manager = 0;
    registry.registerObject("NoxSyncManager", &manager);
    EXPECT_EQ(registry.lookup("NoxSyncManager"), &manager);
}

TEST(ObjectRegistry, ReadersAndAWriterMayRunTogether)
{
    ObjectRegistry registry;
    int objects[50];
    std::thread writer([&] {
        for (int i = 0; i < 50; ++i)
            registry.registerObject(QString::number(i), &objects[i]);
    });
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                void* found = registry.lookup(QString::number(i));
                EXPECT_TRUE(found == nullptr || found == &objects[i]);
            }
        });
    writer.join();
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(registry.lookup("49"), &objects[49]);
}
