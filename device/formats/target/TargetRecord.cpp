#include "formats/TargetRecord.h"

#include "object/ZudiruvOperations.h"
#include "formats/TargetHeap.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace kandrel {
namespace {

constexpr int kErrorNoMemory = 0x1301;
constexpr const char* kNoMemoryText = "Error: Insufficient memory available.\n";
constexpr int kErrorArguments = 0x1302;
constexpr const char* kArgumentsText = "Error: Invalid measuring arguments.\n";

void Report(CInstrumentProtocol* reporter, int number, const char* text)
{
    if (reporter)
        reporter->ReportError(number, text, nullptr);
}

// The allocation fields are trusted only when their product checks out.
bool AllocationTrusted(const ZudiruvTarget& t)
{
    std::int64_t product = 0;
    if (__builtin_mul_overflow(std::int64_t{t.Alloc_Columns} * t.Alloc_Rows, std::int64_t{t.Alloc_Pages}, &product))
        return false;
    return t.Alloc_Patches != 0 && product == t.Alloc_Patches;
}

// The live heap of a record, or null when the record has none it may use.
TargetHeap* LiveHeap(const ZudiruvTarget& t)
{
    return AllocationTrusted(t) ? TargetHeap::Find(t.Heap) : nullptr;
}

// Entries of the record's row table as allocated (never more than the table really holds).
std::size_t TableEntries(const TargetHeap& heap, const ZudiruvTarget& t)
{
    return heap.SizeOf(t.Row_Table) / sizeof(ZudiruvData*);
}

// Gives the record a patch-position array of `count` elements unless it has one already.
bool EnsurePatchPositions(TargetHeap& heap, ZudiruvTarget& t, std::int64_t count)
{
    if (t.Patch_Positions && heap.SizeOf(t.Patch_Positions) && t.Patch_Position_Count == count)
        return true;
    heap.Release(t.Patch_Positions);
    t.Patch_Positions = nullptr;
    t.Patch_Position_Count = 0;
    auto* positions = static_cast<ZudiruvPatchPosition*>(
        heap.Allocate(static_cast<std::size_t>(count) * sizeof(ZudiruvPatchPosition)));
    if (!positions)
        return false;
    t.Patch_Positions = positions;
    t.Patch_Position_Count = static_cast<std::int32_t>(count);
    return true;
}

bool AllZero(const unsigned char* bytes, std::size_t n)
{
    std::uint64_t any = 0;
    std::size_t k = 0;
    for (; k + sizeof any <= n; k += sizeof any) {
        std::uint64_t word;
        std::memcpy(&word, bytes + k, sizeof word);
        any |= word;
    }
    for (; k < n; ++k)
        any |= bytes[k];
    return any == 0;
}

// Zeroes bytes of a patch row without committing pages that hold nothing. Whole pages are handed
// back to the kernel, which gives them out again as zeros: reading a fresh page to see whether it
// is zero would commit it on kernels that map no shared zero page. The bits of pages at either
// end are written only where they hold something.
void ClearQuietly(unsigned char* at, std::size_t n)
{
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(at);
    const std::uintptr_t firstPage = (begin + page - 1) / page * page;
    const std::uintptr_t lastPage = (begin + n) / page * page;
    const auto clearIfSet = [](unsigned char* bytes, std::size_t count) {
        if (count && !AllZero(bytes, count))
            std::memset(bytes, 0, count);
    };
    if (firstPage >= lastPage
        || ::madvise(reinterpret_cast<void*>(firstPage), lastPage - firstPage, MADV_DONTNEED) != 0) {
        clearIfSet(at, n);
        return;
    }
    clearIfSet(at, firstPage - begin);
    clearIfSet(reinterpret_cast<unsigned char*>(lastPage), begin + n - lastPage);
}

bool AllocateRows(TargetHeap& heap, ZudiruvTarget& t, std::size_t count, std::size_t rowBytes)
{
    auto** table = static_cast<ZudiruvData**>(heap.Resize(t.Row_Table, count * sizeof(ZudiruvData*)));
    if (!table)
        return false;
    t.Row_Table = table;
    for (std::size_t i = 0; i < count; ++i) {
        auto* row = static_cast<ZudiruvData*>(heap.Resize(table[i], rowBytes));
        if (!row)
            return false;
        table[i] = row;
    }
    return true;
}

} // namespace

std::int64_t& MaxTargetPatches()
{
    static std::int64_t limit = 100000;
    return limit;
}

int InitTargetRows(ZudiruvTarget& t, CInstrumentProtocol* reporter)
{
    TargetHeap* heap = LiveHeap(t);

    t.Patches_X = std::max(t.Patches_X, 1);
    t.Patches_Y = std::max(t.Patches_Y, 1);
    t.Number_of_Pages = std::max(t.Number_of_Pages, 1);
    t.Reference_Patch = -1;
    t.Named_Samples = 0;

    const std::int64_t columns = t.Patches_X;
    const std::int64_t rows = t.Patches_Y;
    const std::int64_t pages = t.Number_of_Pages;
    // Refused before anything is touched: the allocation stays as it was and still describes
    // what the record holds.
    if (columns * rows * pages > MaxTargetPatches()) {
        Report(reporter, kErrorArguments, kArgumentsText);
        return 0;
    }
    const auto count = static_cast<std::size_t>(rows * pages);
    const auto rowBytes = static_cast<std::size_t>(columns) * sizeof(ZudiruvData);

    bool ok = true;
    if (!heap) {
        // Whatever the slots held belongs to no live heap of this record: start afresh.
        t.Row_Table = nullptr;
        t.Patch_Positions = nullptr;
        t.Patch_Position_Count = 0;
        t.Heap = TargetHeap::Create();
        heap = TargetHeap::Find(t.Heap);
        ok = heap && AllocateRows(*heap, t, count, rowBytes)
             && EnsurePatchPositions(*heap, t, rows * columns);
    } else {
        // Rows beyond the new count go; the others keep their bytes at the same index.
        if (t.Row_Table) {
            for (std::size_t i = TableEntries(*heap, t); i > count; --i) {
                heap->Release(t.Row_Table[i - 1]);
                t.Row_Table[i - 1] = nullptr;
            }
        }
        ok = AllocateRows(*heap, t, count, rowBytes) && EnsurePatchPositions(*heap, t, rows * columns);
    }
    if (!ok)
        Report(reporter, kErrorNoMemory, kNoMemoryText);

    t.Alloc_Columns = t.Patches_X;
    t.Alloc_Rows = t.Patches_Y;
    t.Alloc_Pages = t.Number_of_Pages;
    t.Alloc_Patches = static_cast<std::int32_t>(columns * rows * pages);
    return ok ? 1 : 0;
}

int FreeTarget(ZudiruvTarget* target)
{
    if (!target)
        return 1;
    ZudiruvTarget& t = *target;
    if (!LiveHeap(t)) {
        t.Heap = nullptr;
        return 1;
    }
    // Destroying the heap releases every row, the row table and the positions at once.
    TargetHeap::Destroy(t.Heap);
    t.Row_Table = nullptr;
    t.Heap = nullptr;
    t.Patch_Positions = nullptr;
    t.Patch_Position_Count = 0;
    return 1;
}

bool EnsureRecognisedPositions(ZudiruvTarget& t)
{
    TargetHeap* heap = LiveHeap(t);
    const std::int64_t count = static_cast<std::int64_t>(t.Patches_X) * t.Patches_Y;
    return heap && count > 0 && count <= MaxTargetPatches() && EnsurePatchPositions(*heap, t, count);
}

void ReleasePatchPositions(ZudiruvTarget& t)
{
    if (TargetHeap* heap = LiveHeap(t))
        heap->Release(t.Patch_Positions);
    t.Patch_Positions = nullptr;
    t.Patch_Position_Count = 0;
}

ZudiruvData* TargetPatch(const ZudiruvTarget& t, std::int64_t rowIndex, std::int64_t column)
{
    const TargetHeap* heap = LiveHeap(t);
    if (!heap || !t.Row_Table || rowIndex < 0 || column < 0)
        return nullptr;
    if (static_cast<std::size_t>(rowIndex) >= TableEntries(*heap, t))
        return nullptr;
    ZudiruvData* row = t.Row_Table[rowIndex];
    if (!row || static_cast<std::size_t>(column + 1) * sizeof(ZudiruvData) > heap->SizeOf(row))
        return nullptr;
    return row + column;
}

void StorePatch(ZudiruvData& patch, const ZudiruvData& values)
{
    constexpr std::size_t kBlock = 64;
    constexpr std::size_t kBlocks = (sizeof patch + kBlock - 1) / kBlock;
    static_assert(sizeof patch % sizeof(std::uint64_t) == 0);
    auto* to = reinterpret_cast<unsigned char*>(&patch);
    const auto* from = reinterpret_cast<const unsigned char*>(&values);
    // Blocks holding values first, so that a page's first touch is the write that commits it
    // anyway; then the runs of zero blocks.
    bool zeros[kBlocks];
    for (std::size_t b = 0; b < kBlocks; ++b) {
        const std::size_t k = b * kBlock, n = std::min(kBlock, sizeof patch - k);
        zeros[b] = AllZero(from + k, n);
        if (!zeros[b])
            std::memcpy(to + k, from + k, n);
    }
    for (std::size_t b = 0; b < kBlocks;) {
        if (!zeros[b]) {
            ++b;
            continue;
        }
        std::size_t e = b;
        while (e < kBlocks && zeros[e])
            ++e;
        const std::size_t k = b * kBlock, n = std::min(e * kBlock, sizeof patch) - k;
        ClearQuietly(to + k, n);
        b = e;
    }
}

int TargetMirror(ZudiruvTarget* target, int flag)
{
    if (!target || flag != 1)
        return 1;
    const ZudiruvTarget& t = *target;
    const std::int64_t columns = t.Patches_X;
    const std::int64_t rows = t.Patches_Y;
    const std::int64_t pages = t.Number_of_Pages;
    if (columns < 1 || rows < 1 || pages < 1)
        return 1;
    // The geometry may have been changed since the last allocation: touch nothing unless every
    // patch it names is really there.
    if (!TargetPatch(t, rows * pages - 1, columns - 1))
        return 1;
    for (std::int64_t i = 0; i < rows * pages; ++i)
        if (!TargetPatch(t, i, columns - 1))
            return 1;
    for (std::int64_t page = 0; page < pages; ++page) {
        const std::int64_t first = page * rows;
        for (std::int64_t j = 0; j < rows / 2; ++j)
            for (std::int64_t c = 0; c < columns; ++c)
                std::swap(*TargetPatch(t, first + j, c), *TargetPatch(t, first + rows - 1 - j, c));
    }
    return 1;
}

} // namespace kandrel

int CZudiruvOperations::InitTarget(ZudiruvTarget* target)
{
    return target ? kandrel::InitTargetRows(*target, &Protocol) : 0;
}
