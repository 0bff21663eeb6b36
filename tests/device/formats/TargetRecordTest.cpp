// Allocation, re-allocation, mirror and release of target rows.
#include "object/ZudiruvOperations.h"
#include "formats/TargetRecord.h"
#include "kandrel/target.h"
#include "util/PrivateHeap.h"
#include "../../support/ResidentMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Rows are counted per page. The row table is flat over the pages: row r of page p stands at index
// p * rows + r.
struct Geometry {
    int columns, rows, pages;
};

// Gives a record with its geometry set and all else zero, so the first Zudiruv_InitTarget finds no
// earlier allocation. The pointer owns the record only; its rows are released by
// Zudiruv_FreeTarget, which a test calls itself.
std::unique_ptr<ZudiruvTarget> NewTarget(Geometry g)
{
    auto t = std::make_unique<ZudiruvTarget>();
    std::memset(t.get(), 0, sizeof *t);
    t->Patches_X = g.columns;
    t->Patches_Y = g.rows;
    t->Number_of_Pages = g.pages;
    return t;
}

// Marks every patch with its row index and column, in the first and in the last double.
double Mark(int rowIndex, int column)
{
    // The 1 keeps a mark from being zero, the value of a fresh patch. Row 2, column 3 gives 204;
    // marks stay distinct below 100 columns.
    return rowIndex * 100.0 + column + 1;
}

void MarkAll(ZudiruvTarget& t)
{
    // Runs over the rows of all pages by flat index, so the rows must already be allocated for the
    // current geometry.
    for (int i = 0; i < t.Patches_Y * t.Number_of_Pages; ++i)
        for (int c = 0; c < t.Patches_X; ++c) {
            t.Row_Table[i][c].d[0] = Mark(i, c);
            // Marking the far end as well exposes a copy that moves only part of a patch.
            t.Row_Table[i][c].d[ZUDIRUV_DATA_DOUBLES - 1] = Mark(i, c);
        }
}

// Makes the private heap fail after the allowed number of allocations, for as long as the object
// lives. The switches are global, so the destructor resets them even when an assertion leaves the
// scope early.
struct HeapFailure {
    explicit HeapFailure(int allowed)
    {
        kandrel::PrivateHeapAllocationsBeforeFailure() = allowed;
        kandrel::PrivateHeapFailsForTests() = true;
    }
    ~HeapFailure()
    {
        kandrel::PrivateHeapFailsForTests() = false;
        kandrel::PrivateHeapAllocationsBeforeFailure() = 0;
    }
};

struct ReshapeCase {
    const char* name;
    Geometry before;
    Geometry after;
};

class TargetReshape : public testing::TestWithParam<ReshapeCase> {};

// Patches keep their bytes by row index and column; new ones are zero.
TEST_P(TargetReshape, KeepsPatchesByRowIndexAndColumn)
{
    const ReshapeCase& c = GetParam();
    auto t = NewTarget(c.before);
    ASSERT_EQ(Zudiruv_InitTarget(t.get()), 1);
    MarkAll(*t);
    // Values unlike the ones expected after the second call, so that the reset to -1 and 0 can be
    // seen.
    t->Reference_Patch = 5;
    t->Named_Samples = 1;

    // Only the wanted geometry changes here; the Alloc fields still describe the first allocation
    // when the second call compares the two shapes.
    t->Patches_X = c.after.columns;
    t->Patches_Y = c.after.rows;
    t->Number_of_Pages = c.after.pages;
    ASSERT_EQ(Zudiruv_InitTarget(t.get()), 1);

    // Rows are matched by flat index, not by page. In PagesBecomeRows, 2 rows on 2 pages make 4
    // old rows, so all 4 rows of the single new page keep their marks; in AddPage, rows 3 to 5 are
    // new and zero.
    const int oldCount = c.before.rows * c.before.pages;
    for (int i = 0; i < c.after.rows * c.after.pages; ++i)
        for (int col = 0; col < c.after.columns; ++col) {
            const bool kept = i < oldCount && col < c.before.columns;
            const double expected = kept ? Mark(i, col) : 0.0;
            EXPECT_EQ(t->Row_Table[i][col].d[0], expected) << "row " << i << " column " << col;
            EXPECT_EQ(t->Row_Table[i][col].d[ZUDIRUV_DATA_DOUBLES - 1], expected);
        }
    EXPECT_EQ(t->Alloc_Columns, c.after.columns);
    EXPECT_EQ(t->Alloc_Rows, c.after.rows);
    EXPECT_EQ(t->Alloc_Pages, c.after.pages);
    EXPECT_EQ(t->Alloc_Patches, c.after.columns * c.after.rows * c.after.pages);
    // Positions are counted for one page only: GrowEverything has 60 patches but 20 positions.
    EXPECT_EQ(t->Patch_Position_Count, c.after.columns * c.after.rows);
    EXPECT_NE(t->Patch_Positions, nullptr);
    EXPECT_EQ(t->Reference_Patch, -1);
    EXPECT_EQ(t->Named_Samples, 0);
    EXPECT_EQ(Zudiruv_FreeTarget(t.get()), 1);
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Edges, TargetReshape, testing::Values(
    ReshapeCase{"GrowColumns", {4, 3, 1}, {6, 3, 1}},
    ReshapeCase{"ShrinkColumns", {4, 3, 1}, {2, 3, 1}},
    ReshapeCase{"AddPage", {4, 3, 1}, {4, 3, 2}},
    ReshapeCase{"DropPage", {4, 3, 2}, {4, 3, 1}},
    ReshapeCase{"ShrinkRows", {4, 3, 1}, {4, 2, 1}},
    ReshapeCase{"PagesBecomeRows", {3, 2, 2}, {3, 4, 1}},
    ReshapeCase{"GrowEverything", {1, 1, 1}, {5, 4, 3}},
    ReshapeCase{"SameSize", {2, 2, 2}, {2, 2, 2}},
    // Rows of more than four patches live in mappings of their own.
    ReshapeCase{"GrowWideRows", {8, 2, 1}, {13, 2, 1}},
    ReshapeCase{"ShrinkWideRows", {13, 2, 1}, {6, 2, 1}},
    ReshapeCase{"WideRowsBecomeNarrow", {9, 2, 1}, {2, 2, 1}}),
    [](const auto& info) { return info.param.name; });

// A row that shrank within a page and grows again shows zeros, not the bytes it had before.
TEST(TargetRecord, ShrinkThenGrowShowsNoOldBytes)
{
    auto t = NewTarget({12, 1, 1});
    ASSERT_EQ(Zudiruv_InitTarget(t.get()), 1);
    MarkAll(*t);
    t->Patches_X = 5;
    ASSERT_EQ(Zudiruv_InitTarget(t.get()), 1);
    t->Patches_X = 12;
    ASSERT_EQ(Zudiruv_InitTarget(t.get()), 1);
    // Columns 5 to 11 left the row and came back. All their bytes are checked, not just the two
    // marked doubles, while column 4 was inside the row throughout and still holds 5.
    for (int col = 5; col < 12; ++col) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&t->Row_Table[0][col]);
        EXPECT_TRUE(std::all_of(bytes, bytes + sizeof(ZudiruvData), [](unsigned char b) { return b == 0; })) << col;
    }
    EXPECT_EQ(t->Row_Table[0][4].d[0], Mark(0, 4));
    Zudiruv_FreeTarget(t.get());
}

TEST(TargetRecord, GeometryBelowOneBecomesOne)
{
    // Zero and negative sizes are both raised to 1, and the record itself is corrected, so later
    // loops over its geometry match the one patch that exists.
    auto t = NewTarget({0, -3, 0});
    ASSERT_EQ(Zudiruv_InitTarget(t.get()), 1);
    EXPECT_EQ(t->Patches_X, 1);
    EXPECT_EQ(t->Patches_Y, 1);
    EXPECT_EQ(t->Number_of_Pages, 1);
    EXPECT_EQ(t->Row_Table[0][0].d[0], 0.0);
    Zudiruv_FreeTarget(t.get());
}

TEST(TargetRecord, FreshRowsCostNoMemoryUntilWritten)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer keeps its own allocator";
#endif
    // 36,288 patches: 549 MB of rows if they were zeroed by hand.
    auto t = NewTarget({42, 36, 24});
    // Taken after the record is made, so the difference covers the rows and not the record.
    const long before = test_support::ResidentBytes();
    ASSERT_EQ(Zudiruv_InitTarget(t.get()), 1);
    // The limit is 40 MiB, far below the full size of the rows. The patch is read only after this
    // measurement, since touching its pages could add to the resident memory.
    EXPECT_LT(test_support::ResidentBytes() - before, 40L << 20);
    const ZudiruvData& last = t->Row_Table[36 * 24 - 1][41];
    EXPECT_EQ(last.d[0], 0.0);
    EXPECT_EQ(last.d[ZUDIRUV_DATA_DOUBLES - 1], 0.0);
    Zudiruv_FreeTarget(t.get());
}

TEST(TargetRecord, MirrorSwapsRowsOfEveryPage)
{
    auto t = NewTarget({2, 5, 2});
    ASSERT_EQ(Zudiruv_InitTarget(t.get()), 1);
    MarkAll(*t);

    // Modes 0 and 2 succeed without moving a row; only mode 1 below mirrors.
    EXPECT_EQ(Zudiruv_TargetMirror(t.get(), 0), 1);
    EXPECT_EQ(Zudiruv_TargetMirror(t.get(), 2), 1);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(t->Row_Table[i][1].d[0], Mark(i, 1));

    // Rows are reversed within their own page: index 5, the first row of the second page, now
    // shows the marks of row 9, and the middle row of a page stays where it is.
    EXPECT_EQ(Zudiruv_TargetMirror(t.get(), 1), 1);
    for (int page = 0; page < 2; ++page)
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 2; ++c)
                EXPECT_EQ(t->Row_Table[page * 5 + r][c].d[0], Mark(page * 5 + 4 - r, c));
    Zudiruv_FreeTarget(t.get());
}

TEST(TargetRecord, MirrorLeavesRowsAloneWhenGeometryOutgrewAllocation)
{
    auto t = NewTarget({2, 2, 1});
    ASSERT_EQ(Zudiruv_InitTarget(t.get()), 1);
    MarkAll(*t);
    // The record now claims 4 rows but only 2 are allocated; swapping by the new count would reach
    // past the row table. The call still returns 1.
    t->Patches_Y = 4;
    EXPECT_EQ(Zudiruv_TargetMirror(t.get(), 1), 1);
    EXPECT_EQ(t->Row_Table[0][0].d[0], Mark(0, 0));
    Zudiruv_FreeTarget(t.get());
}

TEST(TargetRecord, FreeOnZeroRecordChangesNothing)
{
    // The geometry stays zero too, so the byte comparison also shows that releasing does not raise
    // it to 1 as Zudiruv_InitTarget does.
    auto t = NewTarget({0, 0, 0});
    std::vector<unsigned char> before(sizeof *t);
    std::memcpy(before.data(), t.get(), sizeof *t);
    EXPECT_EQ(Zudiruv_FreeTarget(t.get()), 1);
    EXPECT_EQ(std::memcmp(before.data(), t.get(), sizeof *t), 0);
}

TEST(TargetRecord, SecondFreeDoesNothing)
{
    auto t = NewTarget({3, 3, 1});
    ASSERT_EQ(Zudiruv_InitTarget(t.get()), 1);
    EXPECT_EQ(Zudiruv_FreeTarget(t.get()), 1);
    // The cleared slots are what leaves the second call nothing to release.
    EXPECT_EQ(t->Heap, nullptr);
    EXPECT_EQ(t->Row_Table, nullptr);
    EXPECT_EQ(t->Patch_Positions, nullptr);
    EXPECT_EQ(t->Patch_Position_Count, 0);
    EXPECT_EQ(t->Alloc_Patches, 9); // the allocation fields keep their values
    EXPECT_EQ(Zudiruv_FreeTarget(t.get()), 1);
}

// A byte copy that was not cleared, or a record read back from a file, carries stale slots:
// they are never followed.
TEST(TargetRecord, StaleSlotsOfAByteCopyAreNeverUsed)
{
    auto t = NewTarget({2, 2, 1});
    ASSERT_EQ(Zudiruv_InitTarget(t.get()), 1);
    MarkAll(*t);
    auto copy = NewTarget({0, 0, 0});
    std::memcpy(copy.get(), t.get(), sizeof *t);
    // Released before the copy is used, so the copy's Heap and Row_Table now point to memory that
    // is gone. Mirror and free must return 1 without touching it, and the next allocation must
    // give zeros, not the old mark 102.
    Zudiruv_FreeTarget(t.get());

    EXPECT_EQ(Zudiruv_TargetMirror(copy.get(), 1), 1);
    EXPECT_EQ(Zudiruv_FreeTarget(copy.get()), 1);
    ASSERT_EQ(Zudiruv_InitTarget(copy.get()), 1);
    EXPECT_EQ(copy->Row_Table[1][1].d[0], 0.0);
    Zudiruv_FreeTarget(copy.get());
}

TEST(TargetRecord, UntrustedAllocationFieldsStartAfresh)
{
    auto t = NewTarget({2, 1, 1});
    // 3 * 3 * 1 is 9, so a count of 10 contradicts the other fields, and the made-up addresses
    // below must not be followed.
    t->Alloc_Columns = 3;
    t->Alloc_Rows = 3;
    t->Alloc_Pages = 1;
    t->Alloc_Patches = 10; // not the product
    t->Heap = reinterpret_cast<void*>(0x1000);
    t->Row_Table = reinterpret_cast<ZudiruvData**>(0x2000);
    ASSERT_EQ(Zudiruv_InitTarget(t.get()), 1);
    EXPECT_EQ(t->Alloc_Patches, 2);
    // Writing to the last patch shows that the row is real memory of the new allocation.
    t->Row_Table[0][1].d[0] = 1.0;
    Zudiruv_FreeTarget(t.get());
}

// The test framework builds a new fixture for each test, so an error code left by one test cannot
// satisfy another.
class TargetRecordErrors : public testing::Test {
protected:
    std::unique_ptr<CZudiruvOperations> device = std::make_unique<CZudiruvOperations>(nullptr);
};

TEST_F(TargetRecordErrors, TooManyPatchesAreRefusedAndTheRowsStay)
{
    auto t = NewTarget({2, 2, 1});
    ASSERT_EQ(Zudiruv_InitTarget_d(t.get(), device.get()), 1);
    MarkAll(*t);
    // The product is 10 to the 15th, beyond a 32-bit int. The refusal has to come before any row
    // is touched: the old 4 patches and their marks remain, although the geometry fields keep the
    // refused sizes.
    t->Patches_X = 100000;
    t->Patches_Y = 100000;
    t->Number_of_Pages = 100000;
    EXPECT_EQ(Zudiruv_InitTarget_d(t.get(), device.get()), 0);
    EXPECT_EQ(device->run.nLastError, 0x1302);
    EXPECT_EQ(t->Alloc_Patches, 4);
    EXPECT_EQ(t->Row_Table[1][1].d[0], Mark(1, 1));
    Zudiruv_FreeTarget(t.get());
}

TEST_F(TargetRecordErrors, ExhaustedHeapReportsAndKeepsWhatWasAllocated)
{
    auto t = NewTarget({2, 3, 1});
    {
        HeapFailure failure(3); // heap, row table and the first row
        EXPECT_EQ(Zudiruv_InitTarget_d(t.get(), device.get()), 0);
    }
    EXPECT_EQ(device->run.nLastError, 0x1301);
    // The Alloc fields already hold the full shape although only one of three rows exists. A null
    // entry in the row table marks a row still to be made, so check it before using a row after a
    // failure.
    EXPECT_EQ(t->Alloc_Patches, 6);
    ASSERT_NE(t->Row_Table, nullptr);
    EXPECT_NE(t->Row_Table[0], nullptr);
    EXPECT_EQ(t->Row_Table[1], nullptr);
    EXPECT_EQ(t->Reference_Patch, -1);

    // A later call completes the allocation; the row that made it keeps its place.
    t->Row_Table[0][1].d[0] = 7.0;
    EXPECT_EQ(Zudiruv_InitTarget_d(t.get(), device.get()), 1);
    EXPECT_EQ(t->Row_Table[0][1].d[0], 7.0);
    EXPECT_NE(t->Row_Table[2], nullptr);
    Zudiruv_FreeTarget(t.get());
}

TEST_F(TargetRecordErrors, NoHeapAtAll)
{
    auto t = NewTarget({1, 1, 1});
    {
        // With no allocation allowed, creating the heap is the step that fails, so there is
        // nothing to keep and the release afterwards has nothing to do.
        HeapFailure failure(0);
        EXPECT_EQ(Zudiruv_InitTarget_d(t.get(), device.get()), 0);
    }
    EXPECT_EQ(device->run.nLastError, 0x1301);
    EXPECT_EQ(t->Heap, nullptr);
    EXPECT_EQ(Zudiruv_FreeTarget(t.get()), 1);
}

TEST(TargetRecordExports, TwinsRefuseANullDevice)
{
    // No rows are allocated in this test, so the refused release leaves nothing behind. Without a
    // device argument, a null target is refused by the allocation but accepted by the release.
    auto t = NewTarget({1, 1, 1});
    EXPECT_EQ(Zudiruv_InitTarget_d(t.get(), nullptr), 0);
    EXPECT_EQ(Zudiruv_FreeTarget_d(t.get(), nullptr), 0);
    EXPECT_EQ(Zudiruv_TargetMirror_d(t.get(), 1, nullptr), 0);
    EXPECT_EQ(Zudiruv_ParseFile_d(t.get(), nullptr, nullptr), 0);
    EXPECT_EQ(Zudiruv_InitTarget(nullptr), 0);
    EXPECT_EQ(Zudiruv_FreeTarget(nullptr), 1);
}

} // namespace
