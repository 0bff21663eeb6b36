// The patch order of the chart layouts: the worked example for every layout of the table.
#include "EvaluationTestSupport.h"

#include "evaluationcore/ChartLayoutOrientation.h"

#include <thread>
#include <vector>

namespace {

// Each sample id equals its place in the file, so a walk's result reads directly as a list of file
// positions. Every set is given a pointer to its reference, which stays valid because the
// reference lives on the heap.
std::unique_ptr<ReferenceFile> rows(int n, int rowLength)
{
    auto ref = std::make_unique<ReferenceFile>();
    ref->rowLength = rowLength;
    for (int k = 0; k < n; ++k) {
        auto s = std::make_unique<ReferenceFileSet>(ref.get());
        s->sampleId = k;
        ref->sets.push_back(std::move(s));
    }
    return ref;
}

// Collects the sample ids for positions 0 to count - 1, with -1 where the lookup returns no set.
std::vector<int> walk(const ReferenceFile& ref, const std::string& layout, bool byIndex, int count)
{
    std::vector<int> out;
    for (int p = 0; p < count; ++p) {
        const ReferenceFileSet* s = byIndex ? ref.setAtIndex(p, layout) : ref.setAtLayoutPosition(p, layout);
        out.push_back(s ? s->sampleId : -1);
    }
    return out;
}

} // namespace

TEST(ChartLayoutPlacement, WorkedExampleForEveryLayout)
{
    const auto rows12 = rows(12, 4);
    const ReferenceFile& ref = *rows12;
    // With 12 sets and row length 4, position 5 leads to these sets: in order 5; right to left 1 *
    // 4 + (3 - 1) = 6; vertical 1 * 3 + 1 = 4, where 3 is 12 / 4; vertical right to left 1 * 3 +
    // (2 - 1) = 4; horizontal by index 2 * 4 + 1 = 9.
    const std::vector<int> inOrder{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const std::vector<int> rightLeft{3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8};
    const std::vector<int> vertical{0, 3, 6, 9, 1, 4, 7, 10, 2, 5, 8, 11};
    const std::vector<int> verticalRightLeft{2, 5, 8, 11, 1, 4, 7, 10, 0, 3, 6, 9};
    const std::vector<int> byIndexHorizontal{0, 4, 8, 1, 5, 9, 2, 6, 10, 3, 7, 11};
    struct Case {
        std::string layout;
        std::vector<int> position, index;
    };
    const std::vector<Case> cases{
        {"default", inOrder, byIndexHorizontal},
        {"QUENVARI - Horizontal (default)", inOrder, byIndexHorizontal},
        {"QUENVARI - Horizontal (right left)", rightLeft, byIndexHorizontal},
        {"QUENVARI - Vertical (left - right), ProfileMaker Reference File", vertical, inOrder},
        {"QUENVARI - Vertical (right - left)", verticalRightLeft, inOrder},
        {"MonacoPROFILER", vertical, inOrder},
        {"MonacoProfiler (default, Vertical left - right)", vertical, inOrder},
        {"MonacoProfiler (Horizontal right - left)", rightLeft, byIndexHorizontal},
        {"monacoprofiler", inOrder, byIndexHorizontal}, // names differ by case: the default walk
    };
    // By index, right to left makes no difference; only horizontal or vertical does.
    for (const Case& c : cases) {
        EXPECT_EQ(walk(ref, c.layout, false, 12), c.position) << c.layout;
        EXPECT_EQ(walk(ref, c.layout, true, 12), c.index) << c.layout;
    }
}

TEST(ChartLayoutPlacement, EdgesOfTheGrid)
{
    // Without a row length the horizontal walks find nothing, while the vertical lookup by index
    // is the file order and needs none.
    EXPECT_EQ(walk(*rows(12, 0), "default", false, 3), (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(walk(*rows(12, 0), "default", true, 3), (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(walk(*rows(12, 0), "MonacoPROFILER", true, 3), (std::vector<int>{0, 1, 2}));
    const auto tenRows = rows(10, 4);
    const ReferenceFile& ten = *tenRows;
    EXPECT_EQ(ten.setAtLayoutPosition(8, "default")->sampleId, 8);
    EXPECT_EQ(ten.setAtLayoutPosition(9, "default")->sampleId, 9);
    // 10 sets at row length 4 give a width of 10 / 4 = 2, rounded down. Position 4 starts the
    // second walk from the right, which is set 0; rounding up to 3 would give set 1.
    EXPECT_EQ(ten.setAtLayoutPosition(4, "QUENVARI - Vertical (right - left)")->sampleId, 0);
    // Positions before the first and after the last set give null and not a wrapped or clamped
    // set.
    EXPECT_EQ(ten.setAtLayoutPosition(-1, "default"), nullptr);
    EXPECT_EQ(ten.setAtLayoutPosition(1000, "default"), nullptr);
    // A CxF reference: one row per walk.
    EXPECT_EQ(walk(*rows(3, 1), "QUENVARI - Vertical (right - left)", false, 3), (std::vector<int>{2, 1, 0}));
}

TEST(ChartLayoutPlacement, TheReferenceNamesItsOwnLayout)
{
    const auto rows12 = rows(12, 4);
    ReferenceFile& ref = *rows12;
    ref.hasLayoutName = true;
    ref.layoutName = "QUENVARI - Vertical (right - left)";
    // The layout asked for would give set 0; the reference's own name takes precedence and gives
    // set 2.
    EXPECT_EQ(ref.setAtLayoutPosition(0, "QUENVARI - Horizontal (default)")->sampleId, 2);
}

// Lookups of unknown names from several threads at once leave the table as it was.
TEST(ChartLayoutPlacement, LookupsAreSafeFromManyThreads)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            // The factor 10000 exceeds the 2000 lookups per thread, so no two threads ask for the
            // same name.
            for (int k = 0; k < 2000; ++k)
                EXPECT_FALSE(chartLayoutOrientation("unknown " + std::to_string(t * 10000 + k)).columnFirst);
        });
    for (auto& thread : threads)
        thread.join();
    // Runs after all joins and checks that a known layout is still found after the 8000 unknown
    // names.
    EXPECT_TRUE(chartLayoutOrientation("MonacoPROFILER").columnFirst);
}
