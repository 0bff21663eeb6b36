#include "formats/TargetHeap.h"

#include "util/PrivateHeap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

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

// Rows of a wide target run to megabytes of which a file or a reading fills only some fields.
// Large blocks are therefore mappings of their own: the kernel hands out zero pages on first
// touch, so untouched parts of a record cost no memory, whatever the allocator did before.
// (malloc's own choice between its heap and a mapping moves with the sizes freed earlier.)
constexpr std::size_t kMappedBlockBytes = 64 * 1024;

bool IsMapped(std::size_t bytes)
{
    return bytes >= kMappedBlockBytes;
}

std::size_t PageRoundUp(std::size_t bytes)
{
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

void FreeBlock(void* block, std::size_t bytes)
{
    if (IsMapped(bytes))
        ::munmap(block, bytes);
    else
        std::free(block);
}

void* NewZeroedBlock(std::size_t bytes)
{
    if (!IsMapped(bytes))
        return std::calloc(bytes ? bytes : 1, 1);
    void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

// Moves a block to a new size, keeping its bytes and zero-filling what is new; null on failure
// with the old block untouched.
void* ResizeBlock(void* block, std::size_t old, std::size_t bytes)
{
    void* grown = nullptr;
    if (IsMapped(old) && IsMapped(bytes)) {
        grown = ::mremap(block, old, bytes, MREMAP_MAYMOVE);
        if (grown == MAP_FAILED)
            return nullptr;
        // Pages the mapping gains are fresh zero pages; only the tail of the old last page may
        // still hold bytes from before an earlier shrink.
        if (bytes > old)
            std::memset(static_cast<char*>(grown) + old, 0, std::min(bytes, PageRoundUp(old)) - old);
        return grown;
    }
    if (!IsMapped(old) && !IsMapped(bytes)) {
        grown = std::realloc(block, bytes ? bytes : 1);
        if (grown && bytes > old)
            std::memset(static_cast<char*>(grown) + old, 0, bytes - old);
        return grown;
    }
    grown = NewZeroedBlock(bytes);
    if (!grown)
        return nullptr;
    std::memcpy(grown, block, std::min(old, bytes));
    FreeBlock(block, old);
    return grown;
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
        FreeBlock(block, bytes);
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
    void* grown = block ? ResizeBlock(block, old, bytes) : NewZeroedBlock(bytes);
    if (!grown) {
        if (block)
            blocks_.insert(std::move(node));
        return nullptr;
    }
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
    FreeBlock(block, it->second);
    blocks_.erase(it);
}

std::size_t TargetHeap::SizeOf(const void* block) const
{
    const auto it = blocks_.find(const_cast<void*>(block));
    return it == blocks_.end() ? 0 : it->second;
}

} // namespace kandrel
