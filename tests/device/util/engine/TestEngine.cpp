// A stand-in engine for the loader's tests: one table, and an entry point that hands out none.
#include <cstddef>

namespace {

struct Table {
    std::size_t size;
    int answer;
};

const Table table{sizeof(Table), 42};

} // namespace

extern "C" const void* TestEngineTable() { return &table; }
extern "C" const void* TestEngineWithoutTable() { return nullptr; }
