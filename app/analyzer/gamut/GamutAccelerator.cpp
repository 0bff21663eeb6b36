/*
 * Sorts the hull's triangles into a binary tree of splitting planes and answers a direction lookup
 * from a single leaf. build() takes each split from the members' own edge planes and recurses;
 * find() descends by the sign of the plane value and lets pick() decide within the leaf. The tree
 * points into the caller's list, so those triangles must outlive it unchanged.
 */
#include "gamut/GamutAccelerator.h"
#include "gamut/GamutFailure.h"
#include "gamut/GamutPlanes.h"
#include "gamut/GamutTables.h"

#include <algorithm>
#include <cstdio>

using namespace GamutTables;

struct GamutAccelerator::Node {
    GamutPlane plane{};
    std::unique_ptr<Node> positive, negative;
    std::vector<int> leaf; // list positions, ascending
};

namespace {

enum class Side { Positive, Negative, Straddling };

// A corner within planeEpsilon of the plane counts for neither side, which makes the triangle
// straddling. Straddling triangles go to both children, so rounding near a split cannot lose one.
Side classify(const GamutTriangle& t, const GamutPlane& plane)
{
    int positive = 0, negative = 0;
    for (const GamutVertex* v : t.v) {
        const double value = gamutPlaneValue(plane, v->unit);
        positive += value > planeEpsilon;
        negative += value < -planeEpsilon;
    }
    return positive == 3 ? Side::Positive : negative == 3 ? Side::Negative : Side::Straddling;
}

// Candidate planes come from a sample of the members' edge planes: enough for balanced splits,
// and building stays far below the cost of the lookups it saves.
constexpr std::size_t candidateTriangles = 16;

} // namespace

GamutAccelerator::GamutAccelerator(const std::list<GamutTriangle>& triangles)
{
    std::vector<int> all;
    for (const GamutTriangle& t : triangles) {
        all.push_back(static_cast<int>(ordered_.size()));
        ordered_.push_back(&t);
    }
    root_ = build(std::move(all), 0);
}

GamutAccelerator::~GamutAccelerator() = default;

std::unique_ptr<GamutAccelerator::Node> GamutAccelerator::build(std::vector<int> members, int depth)
{
    auto node = gamutAllocate(Message::partitionNode, [] { return std::make_unique<Node>(); });
    // At the depth limit the leaf keeps all remaining members: lookups there take longer but miss
    // nothing.
    if (members.size() <= 1 || depth >= maxPartitionDepth) {
        if (depth >= maxPartitionDepth)
            std::printf("%s\n", Message::recursionDepth);
        node->leaf = std::move(members);
        return node;
    }
    // With 100 members the step is 6, so 17 triangles (0, 6, ... 96) offer 51 planes.
    const std::size_t step = std::max<std::size_t>(1, members.size() / candidateTriangles);
    int bestScore = 0;
    const GamutPlane* best = nullptr;
    for (std::size_t m = 0; m < members.size(); m += step)
        for (const GamutPlane& plane : ordered_[static_cast<std::size_t>(members[m])]->edgePlanes) {
            int positive = 0, negative = 0, straddling = 0;
            for (int i : members)
                switch (classify(*ordered_[static_cast<std::size_t>(i)], plane)) {
                case Side::Positive: ++positive; break;
                case Side::Negative: ++negative; break;
                case Side::Straddling: ++straddling; break;
                }
            // 40 positive, 35 negative and 5 straddling score 35 - 5 = 30. Only a score above 0 is
            // taken, so each child gets fewer members than the node and the recursion ends.
            const int score = std::min(positive, negative) - straddling;
            if (score > bestScore) {
                bestScore = score;
                best = &plane;
            }
        }
    if (!best) {
        node->leaf = std::move(members);
        return node;
    }
    node->plane = *best;
    std::vector<int> positive, negative;
    // Going through the members in order keeps both lists ascending, which pick() needs to keep
    // the first of equal triangles as the full scan does.
    for (int i : members) {
        const Side side = classify(*ordered_[static_cast<std::size_t>(i)], node->plane);
        if (side != Side::Negative)
            gamutAllocate(Message::positiveList, [&] { positive.push_back(i); });
        if (side != Side::Positive)
            gamutAllocate(Message::negativeList, [&] { negative.push_back(i); });
    }
    node->positive = build(std::move(positive), depth + 1);
    node->negative = build(std::move(negative), depth + 1);
    return node;
}

const GamutTriangle* GamutAccelerator::find(const GamutLab& direction) const
{
    const Node* node = root_.get();
    // An inner node has both children and a leaf has neither, so testing one is enough.
    while (node->positive)
        node = gamutPlaneValue(node->plane, direction) >= 0 ? node->positive.get() : node->negative.get();
    // A triangle left out lies wholly on the other side of a split, so its cone cannot hold the
    // direction and its value is positive: a negative winner here is the exhaustive winner.
    double value = 0;
    const GamutTriangle* t = pick(node->leaf, [this](int i) { return ordered_[static_cast<std::size_t>(i)]; }, direction, value);
    // A value of exactly 0, a direction on an edge, is also left to the full scan.
    return t && value < 0 ? t : nullptr;
}
