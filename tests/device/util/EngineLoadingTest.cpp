// Loading an engine from beside the test program: what is loaded, and every way it is refused with
// a reason that names the file.
#include "util/EngineLoading.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

// Must match the layout of the engine's own table, since the loader returns an untyped pointer
// that is cast to this.
struct Table {
    std::size_t size;
    int answer;
};

const char* const EngineFile = "libdevice_test_engine.so";

// Does nothing; its address lies in the test program and marks for the loader the place to look
// beside.
void Anchor() {}

TEST(EngineLoading, TheEngineBesideHandsOutItsTable)
{
    std::string error;
    const auto* table = static_cast<const Table*>(kandrel::LoadEngineBeside(
        reinterpret_cast<const void*>(&Anchor), EngineFile, "TestEngineTable", sizeof(Table), error));
    // Stops the test on a null table, which the next line would otherwise dereference.
    ASSERT_NE(table, nullptr) << error;
    EXPECT_EQ(table->answer, 42);
}

TEST(EngineLoading, AMissingOrForeignEngineIsRefusedWithItsReason)
{
    // The last case asks for eight bytes more than the engine's table has, as a caller built with
    // a larger table would. The reason is only a part of the expected message.
    const struct {
        const char* name;
        const char* file;
        const char* entry;
        std::size_t size;
        const char* reason;
    } cases[] = {
        {"no such file", "libno_such_engine.so", "TestEngineTable", sizeof(Table), "libno_such_engine.so"},
        {"no such entry", EngineFile, "NoSuchEntry", sizeof(Table), "not the engine of this library"},
        {"entry without a table", EngineFile, "TestEngineWithoutTable", sizeof(Table), "not the engine of this library"},
        {"a stale engine", EngineFile, "TestEngineTable", sizeof(Table) + 8, "not the engine of this library"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so a reason left by the previous one cannot satisfy the search.
        std::string error;
        EXPECT_EQ(kandrel::LoadEngineBeside(reinterpret_cast<const void*>(&Anchor), c.file, c.entry, c.size, error),
                  nullptr);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

} // namespace
