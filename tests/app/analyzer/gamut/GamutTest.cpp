/*
 * Checks the gamut surface that is built from Lab points: its topology, which points survive as
 * vertices, and the queries made against it. A typical test adds points, calls buildSurface() once
 * and then inspects vertices, triangles and edges; adding has to come first, because a built gamut
 * refuses further points. The clouds come from fixed seeds, so a failure repeats with the same
 * points. Fast or derived results are compared with a plain calculation or an independent check.
 */
#include "GamutCloud.h"

#include "gamut/Gamut.h"
#include "gamut/GamutTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

namespace {

double distance(const GamutLab& p, const GamutLab& q)
{
    return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
}

// What every built surface must be: closed (each edge in exactly two triangles, in the triangle
// list and in the edge records alike), made of surface vertices numbered 0..n-1 without gaps.
void expectClosedSurface(const Gamut& gamut)
{
    // The ASSERT macros leave just this helper, not the test that called it, so a caller's later
    // checks still run after a failure here.
    ASSERT_TRUE(gamut.hasSurface());
    std::set<int> numbers;
    for (const GamutVertex* v : gamut.vertices()) {
        if (v->flags & GamutSurface)
            numbers.insert(v->surfaceNumber);
        else
            EXPECT_EQ(v->surfaceNumber, -1);
    }
    // As many distinct numbers as surface vertices, with 0 the lowest and n - 1 the highest, leave
    // room for neither a gap nor a duplicate.
    ASSERT_EQ(static_cast<int>(numbers.size()), gamut.surfaceCount());
    EXPECT_EQ(*numbers.begin(), 0);
    EXPECT_EQ(*numbers.rbegin(), gamut.surfaceCount() - 1);

    std::map<std::pair<int, int>, int> uses;
    for (const GamutTriangle& t : gamut.triangles())
        for (int k = 0; k < 3; ++k) {
            ASSERT_TRUE(t.v[k]->flags & GamutSurface);
            const int a = t.v[k]->surfaceNumber, b = t.v[(k + 1) % 3]->surfaceNumber;
            // Two triangles that share an edge may name its ends in opposite order; sorting the
            // pair counts both under one key.
            ++uses[{std::min(a, b), std::max(a, b)}];
            // Triangle and edge refer to each other: side[k] says which of the edge's two places
            // this triangle holds, and that place must lead back to this triangle and to its edge
            // number k. A change that rewires one side without the other fails here.
            const GamutEdge* e = t.e[k];
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->t[t.side[k]], &t);
            EXPECT_EQ(e->which[t.side[k]], k);
        }
    for (const auto& [edge, count] : uses)
        EXPECT_EQ(count, 2) << edge.first << "-" << edge.second;
    // One record per distinct edge. The initial tetrahedron, for example, has 4 vertices, 6 edges
    // and 4 triangles, and 4 - 6 + 4 = 2.
    EXPECT_EQ(uses.size(), gamut.edges().size());
    // Euler: a closed surface of genus 0.
    EXPECT_EQ(gamut.surfaceCount() - static_cast<int>(uses.size()) + static_cast<int>(gamut.triangles().size()), 2);
}

TEST(Gamut, NoPointsOrOnlyCentrePointsGiveTheInitialTetrahedron)
{
    // The two points lie less than a millionth from (50, 0, 0), too close to the centre to have a
    // usable direction, so the result must be the same as for no points.
    for (const std::vector<GamutLab>& points : {std::vector<GamutLab>{}, std::vector<GamutLab>{{50, 0, 0}, {50 + 5e-7, 0, 3e-7}}}) {
        Gamut gamut(15);
        for (const GamutLab& p : points)
            gamut.addPoint(p);
        ASSERT_TRUE(gamut.buildSurface());
        EXPECT_EQ(gamut.surfaceCount(), 4);
        EXPECT_EQ(gamut.triangles().size(), 4u);
        expectClosedSurface(gamut);
        for (const GamutVertex* v : gamut.vertices()) {
            // No added point was kept: the vertices are just the temporary ones, about 0.1 from
            // the centre.
            EXPECT_TRUE(v->flags & GamutTemporary);
            EXPECT_NEAR(distance(v->point, gamut.centre()), 0.097, 0.0035);
        }
    }
}

// The parameter is the number of points in the cloud; it also enters the seed, so each size has
// its own repeatable cloud.
class GamutCloudTest : public testing::TestWithParam<int> {};

TEST_P(GamutCloudTest, SurfaceIsClosedAndRadial)
{
    const std::vector<GamutLab> cloud = gamutCloud(GetParam(), 1234u + static_cast<unsigned>(GetParam()));
    Gamut gamut(15);
    for (const GamutLab& p : cloud)
        gamut.addPoint(p);
    ASSERT_TRUE(gamut.buildSurface());
    expectClosedSurface(gamut);
    EXPECT_GT(gamut.surfaceCount(), 4);
    for (const GamutVertex* v : gamut.vertices()) {
        if (!(v->flags & GamutSurface))
            continue;
        // The normalized radius is 1 for a point on the surface, so a surface vertex must give 1.
        // The result can be empty, hence the check before it is read.
        const auto n = gamut.normalizedRadial(v->point);
        ASSERT_TRUE(n);
        EXPECT_NEAR(*n, 1.0, 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(Clouds, GamutCloudTest, testing::Values(10, 500, 5000));

TEST(Gamut, RepeatedPointNeverBecomesASecondVertex)
{
    const std::vector<GamutLab> cloud = gamutCloud(800, 7);
    Gamut gamut(15);
    // Each point twice, the repeats after many others so that cells have subdivided between them.
    for (const GamutLab& p : cloud)
        gamut.addPoint(p);
    // The repeats are 1e-5 off in L*, so an exact comparison would not recognise them. The search
    // below uses 1e-4, wide enough to credit both copies to the same cloud point.
    for (const GamutLab& p : cloud)
        gamut.addPoint({p[0] + 1e-5, p[1], p[2]});
    std::map<GamutLab, int> seen;
    for (const GamutVertex* v : gamut.vertices()) {
        if (!(v->flags & GamutSet))
            continue;
        for (const GamutLab& p : cloud)
            if (distance(p, v->point) < 1e-4) {
                // A second vertex for the same cloud point would raise its count to 2.
                EXPECT_EQ(++seen[p], 1);
            }
    }
    // Keeps the test from passing on nothing: enough cloud points must have been found among the
    // vertices.
    EXPECT_GT(seen.size(), 50u);
}

TEST(Gamut, ResolutionIsKeptBetweenTenAndFifteen)
{
    // Zero and negative values become 10 and larger ones are cut to 15, but a positive value below
    // 10 is kept as given, as 0.5 shows.
    const std::pair<double, double> table[] = {{0, 10}, {-3, 10}, {20, 15}, {15, 15}, {12, 12}, {0.5, 0.5}};
    for (const auto& [given, kept] : table)
        EXPECT_EQ(Gamut(given).resolution(), kept) << given;
}

TEST(Gamut, WeightedSlotsKeepTheirWinners)
{
    // Points around one direction, all falling into the same quadrant of the quad tree.
    Gamut gamut(15);
    std::vector<GamutLab> points;
    const double rows[][3] = {{55, 0.19, 0.18}, {60, 0.21, 0.20}, {58, 0.17, 0.23}, {62, 0.22, 0.16},
                              {57, 0.16, 0.21}, {59, 0.23, 0.19}, {61, 0.18, 0.22}};
    for (const auto& [r, longitude, latitude] : rows) {
        // Radius, longitude and latitude around the centre (50, 0, 0) become Lab. The first row
        // gives about (59.8, 53.1, 10.2).
        const GamutLab p{50 + r * std::sin(latitude), r * std::cos(latitude) * std::cos(longitude), r * std::cos(latitude) * std::sin(longitude)};
        points.push_back(p);
        gamut.addPoint(p);
    }
    // Asks for the slots of the cell that the first point falls into. Comparing them with the
    // winner among all seven points holds only while the points share that cell, so new rows must
    // stay close in angle.
    const auto holders = gamut.slotsFor(points[0]);
    for (std::size_t slot = 0; slot < GamutSlotCount; ++slot) {
        const auto& w = GamutTables::slotWeights[slot];
        // The squared distance from the centre, with each axis scaled by the slot's weight first;
        // the point with the largest value should hold the slot.
        const auto weighted = [&](const GamutLab& p) {
            return std::pow(w[0] * (p[0] - 50), 2) + std::pow(w[1] * p[1], 2) + std::pow(w[2] * p[2], 2);
        };
        const GamutLab winner = *std::max_element(points.begin(), points.end(), [&](const GamutLab& a, const GamutLab& b) { return weighted(a) < weighted(b); });
        ASSERT_NE(holders[slot], nullptr);
        EXPECT_EQ(holders[slot]->point, winner) << "slot " << slot;
    }
    // Slot 3 favours lightness, slot 4 ignores it: here they hold different points.
    EXPECT_NE(holders[3], holders[4]);
}

TEST(Gamut, PointOnAnInitialPointStays)
{
    Gamut gamut(15);
    const GamutLab corner{50 + GamutTables::initialOffsets[0][0], 0, 0};
    gamut.addPoint(corner);
    ASSERT_TRUE(gamut.buildSurface());
    EXPECT_EQ(gamut.liveVertexCount(), 4);
    const auto kept = std::find_if(gamut.vertices().begin(), gamut.vertices().end(), [&](const GamutVertex* v) { return v->point == corner; });
    ASSERT_NE(kept, gamut.vertices().end());
    // The added point takes over the initial point instead of becoming a fifth vertex: it is now
    // marked as set, still as initial, and no longer as temporary.
    EXPECT_EQ((*kept)->flags & (GamutSet | GamutSurface | GamutInitial | GamutTemporary), GamutSet | GamutSurface | GamutInitial);
}

TEST(Gamut, PointsAreRefusedOnceASurfaceExists)
{
    Gamut gamut(15);
    gamut.addPoint({80, 20, 20});
    ASSERT_TRUE(gamut.buildSurface());
    // Read after the build, which adds vertices of its own, so a difference could come only from
    // the refused point.
    const int before = gamut.liveVertexCount();
    testing::internal::CaptureStderr();
    gamut.addPoint({20, -40, 10});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Can't add points to gamut now!\n");
    EXPECT_EQ(gamut.liveVertexCount(), before);
}

TEST(Gamut, LabToDisplayRgb)
{
    // Black does not map to zero: L* 0 still gives about 0.4, 0.37 and 0.32.
    const std::pair<GamutLab, GamutLab> table[] = {
        {{100, 0, 0}, {1.0, 0.989, 0.862}},
        {{0, 0, 0}, {0.399, 0.366, 0.319}},
    };
    for (const auto& [lab, rgb] : table) {
        const GamutLab out = labToDisplayRgb(lab);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], rgb[i], 0.0015) << lab[0] << " channel " << i;
    }
    // Saturated colours clip into 0..1.
    for (double v : labToDisplayRgb({50, 120, -120}))
        EXPECT_TRUE(v >= 0 && v <= 1);
}

TEST(Gamut, AcceleratorPicksTheExhaustiveTriangle)
{
    Gamut gamut(15);
    for (const GamutLab& p : gamutCloud(3000, 99))
        gamut.addPoint(p);
    ASSERT_TRUE(gamut.buildSurface());
    std::mt19937 random(5);
    std::normal_distribution<double> normal;
    for (int ray = 0; ray < 10000; ++ray) {
        // Three normally distributed components, scaled to length 1, give directions spread evenly
        // over the sphere, without crowding towards the corners of a cube.
        GamutLab d{normal(random), normal(random), normal(random)};
        const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (double& c : d)
            c /= length;
        const GamutTriangle* exhaustive = gamut.exhaustiveTriangle(d);
        ASSERT_NE(exhaustive, nullptr);
        // Compares pointers, so the shortcut must find the very same triangle as the full search,
        // not merely one that is equally good.
        ASSERT_EQ(gamut.acceleratedTriangle(d), exhaustive) << "ray " << ray;
    }
}

TEST(Gamut, NearestIsOnTheSurfaceAndNoFartherThanAnyVertex)
{
    Gamut gamut(15);
    for (const GamutLab& p : gamutCloud(500, 3))
        gamut.addPoint(p);
    ASSERT_TRUE(gamut.buildSurface());
    // The first probe lies beyond the cloud's greatest chroma of 112, the last one close to the
    // centre, so both outside and inside are covered.
    for (const GamutLab& probe : {GamutLab{50, 150, 0}, GamutLab{95, 0, 0}, GamutLab{50, 10, -10}}) {
        const auto near = gamut.nearest(probe);
        ASSERT_TRUE(near);
        EXPECT_NEAR(*gamut.normalizedRadial(*near), 1.0, 1e-6);
        for (const GamutVertex* v : gamut.vertices())
            if (v->flags & GamutSurface) {
                // The surface vertices are candidates too, so the nearest point can be no farther
                // than the best of them; 1e-9 allows for rounding.
                EXPECT_LE(distance(*near, probe), distance(v->point, probe) + 1e-9);
            }
    }
}

TEST(Gamut, VrmlIsReadByAnIndependentChecker)
{
    Gamut gamut(15);
    for (const GamutLab& p : gamutCloud(500, 11))
        gamut.addPoint(p);
    // The process id keeps test runs at the same time from writing to each other's file.
    const std::filesystem::path file = std::filesystem::temp_directory_path() / ("gamut-" + std::to_string(::getpid()) + ".wrl");
    // buildSurface() has not been called: writing must succeed from the added points alone, and 0
    // means success.
    ASSERT_EQ(gamut.writeVrml(file.string(), true), 0);
    const std::string command = std::string("/usr/bin/python3 ") + TESSORA_SOURCE_DIR + "/tests/app/analyzer/gamut/check_vrml.py " + file.string();
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::filesystem::remove(file);

    testing::internal::CaptureStderr();
    // The folder does not exist, so opening the file fails; that is reported by the return value 2
    // and a line on stderr.
    EXPECT_EQ(gamut.writeVrml("/nonexistent-folder/gamut.wrl", false), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error opening output file '/nonexistent-folder/gamut.wrl'\n");
}

} // namespace
