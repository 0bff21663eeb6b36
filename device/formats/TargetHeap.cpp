#include "formats/TargetHeap.h"

#include "util/PrivateHeap.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

namespace kandrel {
namespace {

// Records of different targets may be worked on in different threads at the same time, so the
// registry of live heaps is shared and locked; one heap itself is used by one thread at a time.
struct Registry {
    std::mutex lock;
    std::uintptr_t nextHandle = 0x1000;
    std::unordered_map<std::uintptr_t, std::unique_ptr<TargetHeap>> heaps;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

} // namespace

void* TargetHeap::Create()
{
    if (PrivateHeapAllocationFails())
        return nullptr;
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    std::unique_ptr<TargetHeap> heap(new (std::nothrow) TargetHeap);
    if (!heap)
        return nullptr;
    const std::uintptr_t handle = r.nextHandle;
    r.nextHandle += 0x10;
    r.heaps.emplace(handle, std::move(heap));
    return reinterpret_cast<void*>(handle);
}

TargetHeap* TargetHeap::Find(const void* handle)
{
    if (!handle)
        return nullptr;
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    const auto it = r.heaps.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == r.heaps.end() ? nullptr : it->second.get();
}

void TargetHeap::Destroy(const void* handle)
{
    std::unique_ptr<TargetHeap> heap;
    {
        Registry& r = TheRegistry();
        std::lock_guard guard(r.lock);
        const auto it = r.heaps.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == r.heaps.end())
            return;
        heap = std::move(it->second);
        r.heaps.erase(it);
    }
}

TargetHeap::~TargetHeap()
{
    for (auto& [block, bytes] : blocks_)
        std::free(block);
}

void* TargetHeap::Allocate(std::size_t bytes)
{
    return Resize(nullptr, bytes);
}

void* TargetHeap::Resize(void* block, std::size_t bytes)
{
    if (PrivateHeapAllocationFails())
        return nullptr;
    // The bookkeeping node is taken out before the block moves and put back under its new
    // address, so that nothing is allocated after the block itself. A block this heap does not
    // own is left alone and a fresh one allocated in its place.
    auto node = block ? blocks_.extract(block) : decltype(blocks_)::node_type{};
    if (node.empty()) {
        block = nullptr;
        try {
            node = decltype(blocks_){{nullptr, 0}}.extract(nullptr);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    const std::size_t old = node.mapped();
    // A fresh block comes from calloc, whose large blocks are fresh mappings that the kernel
    // zeroes page by page on first touch: rows that are never written cost no memory.
    void* grown = block ? std::realloc(block, bytes ? bytes : 1) : std::calloc(bytes ? bytes : 1, 1);
    if (!grown) {
        if (block)
            blocks_.insert(std::move(node));
        return nullptr;
    }
    if (block && bytes > old)
        std::memset(static_cast<char*>(grown) + old, 0, bytes - old);
    node.key() = grown;
    node.mapped() = bytes;
    blocks_.insert(std::move(node));
    return grown;
}

void TargetHeap::Release(void* block)
{
    const auto it = blocks_.find(block);
    if (it == blocks_.end())
        return;
    std::free(block);
    blocks_.erase(it);
}

std::size_t TargetHeap::SizeOf(const void* block) const
{
    const auto it = blocks_.find(const_cast<void*>(block));
    return it == blocks_.end() ? 0 : it->second;
}

} // namespace kandrel
