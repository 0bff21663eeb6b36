// The fixed numbers of the hull: the slot weightings of the quad tree, the starting tetrahedron and
// the diagnostics, kept as data.
#pragma once

#include "gamut/GamutRecords.h"

#include <array>

namespace GamutTables {

// Weights of L*, a* and b* under which each of a quadrant's six slots keeps its outermost point.
constexpr std::array<std::array<double, 3>, GamutSlotCount> slotWeights{{
    {1.0, 1.0, 1.0},
    {0.5, 1.0, 1.0},
    {2.0, 1.0, 1.0},
    {4.0, 1.0, 1.0},
    {0.0, 1.0, 0.1},
    {0.0, 0.1, 1.0},
}};

// The small tetrahedron about the centre that every triangulation starts from, as offsets in
// (L*, a*, b*): 0.1 times the unit tetrahedron read as (a*, b*, L*).
constexpr std::array<GamutLab, 4> initialOffsets{{
    {0.1, 0.0, 0.0},
    {-0.05, 0.0, 0.080254},
    {-0.05, 0.075, -0.0330127},
    {-0.05, -0.075, -0.0330127},
}};

// Its faces as corners V0..V3, and its six edges: corners, then (triangle, its edge) on each side.
constexpr std::array<std::array<int, 3>, 4> initialTriangles{{{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}}};
struct InitialEdge {
    int v0, v1, t0, which0, t1, which1;
};
constexpr std::array<InitialEdge, 6> initialEdges{{
    {0, 1, 0, 0, 1, 2},
    {1, 2, 0, 1, 3, 2},
    {0, 2, 0, 2, 2, 0},
    {0, 3, 1, 0, 2, 2},
    {1, 3, 1, 1, 3, 0},
    {2, 3, 2, 1, 3, 1},
}};

constexpr int initialCapacity = 5;
constexpr double ignoredRadius = 1e-6;
constexpr double samePoint = 1e-8; // squared Lab distance
constexpr double planeEpsilon = 1e-10;
constexpr int maxPartitionDepth = 100;

namespace Message {
constexpr const char* cantAdd = "Can't add points to gamut now!";
constexpr const char* noInitial = "gamut: internal error - failed to find the 4 fake initial verticies!";
constexpr const char* faceMatch = "gamut: internal error - face match inconsistency";
constexpr const char* noTriangle = "gamut: radial internal error - failed to find triangle";
constexpr const char* recursionDepth = "gamut internal error: ran out of recursion depth in BSP";
constexpr const char* gamutObject = "gamut: calloc failed on gamut object";
constexpr const char* quadObject = "gamut: calloc failed on gquad object";
constexpr const char* vertexPointers = "gamut: malloc failed on %d gvert pointer";
constexpr const char* vertexPointersGrow = "gamut: realloc failed on %d gvert pointer";
constexpr const char* vertexObject = "gamut: malloc failed on gvert object";
constexpr const char* triangle = "gamut: malloc failed - gamut surface triangle";
constexpr const char* edge = "gamut: malloc failed - triangle edge";
constexpr const char* partitionNode = "gamut: malloc failed - bspn node";
constexpr const char* partitionLeaf = "gamut: malloc failed - bspl triangle tree node";
constexpr const char* positiveList = "gamut: malloc failed - pos sub-list";
constexpr const char* negativeList = "gamut: malloc failed - neg sub-list";
constexpr const char* nearestStructure = "gamut: calloc failed - gnn structure";
} // namespace Message

} // namespace GamutTables
