/*
 * Finds the folder of a loaded shared object from an address inside it, opens the engine there and
 * accepts the engine's table only when its size matches the caller's.
 */
#include "util/EngineLoading.h"

#include <dlfcn.h>

#include <cstring>

namespace kandrel {

namespace {

// The folder of the shared object `anchor` is in, with a trailing '/', or "" when unknown.
std::string FolderOf(const void* anchor)
{
    Dl_info info{};
    if (::dladdr(anchor, &info) == 0 || !info.dli_fname)
        return {};
    const std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

const void* LoadEngineBeside(const void* anchor, const char* file, const char* entry, std::size_t size,
                             std::string& error)
{
    // When the folder is unknown this is the bare file name, which dlopen looks up along its own
    // search path.
    const std::string path = FolderOf(anchor) + file;
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = ::dlerror();
        error = reason ? reason : path;
        return nullptr;
    }
    using Entry = const void* (*)();
    const auto get = reinterpret_cast<Entry>(::dlsym(handle, entry));
    const void* table = get ? get() : nullptr;
    // Stays 0 when the entry point is missing or returns null, so for a nonzero `size` both cases
    // are refused by the same comparison.
    std::size_t tableSize = 0;
    if (table)
        std::memcpy(&tableSize, table, sizeof tableSize);
    if (tableSize != size) {
        error = path + ": not the engine of this library";
        ::dlclose(handle);
        return nullptr;
    }
    return table;
}

} // namespace kandrel
