// Engines: shared objects of our own that the device library loads from its own folder on first
// use, so that a client that never needs their libraries (image work, network services) never
// loads them.
#pragma once

#include <cstddef>
#include <string>

namespace kandrel {

// Loads `file` from the folder of the shared object `anchor` is in and returns the table its entry
// point `entry` hands out, or nullptr with the reason (the file and why) in `error`. A table's
// first field is its sizeof() in the engine's build: a stale engine beside a newer library is
// refused. The engine stays loaded for the rest of the process.
const void* LoadEngineBeside(const void* anchor, const char* file, const char* entry, std::size_t size,
                             std::string& error);

} // namespace kandrel
