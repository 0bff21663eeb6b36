// The private heap that holds the row table, the patch rows and the patch positions of one
// target record.
//
// The record keeps only an opaque handle in its Heap slot. Handles are never reused and are
// looked up in a registry, so a slot that is stale (a byte copy whose source was freed, a record
// read back from a file without clearing its slots) is recognised and never dereferenced.
#pragma once

#include <cstddef>
#include <unordered_map>

namespace kandrel {

class TargetHeap {
public:
    // Creates a heap and returns its handle; null when the allocation is refused.
    static void* Create();
    // The heap behind a handle, or null when the handle names no live heap.
    static TargetHeap* Find(const void* handle);
    // Releases every block of the heap at once; unknown handles are ignored.
    static void Destroy(const void* handle);

    // A zero-filled block; null on failure.
    void* Allocate(std::size_t bytes);
    // Resizes a block of this heap, keeping its bytes and zero-filling what is new; a null block,
    // or one the heap does not own, gets a fresh block. Null on failure; the block then stays.
    void* Resize(void* block, std::size_t bytes);
    // Releases a block of this heap; blocks it does not own are left alone.
    void Release(void* block);
    // Bytes of a block of this heap; 0 for a block it does not own.
    std::size_t SizeOf(const void* block) const;
    std::size_t BlockCount() const { return blocks_.size(); }

    TargetHeap() = default;
    ~TargetHeap();
    TargetHeap(const TargetHeap&) = delete;
    TargetHeap& operator=(const TargetHeap&) = delete;

private:
    std::unordered_map<void*, std::size_t> blocks_;
};

} // namespace kandrel
