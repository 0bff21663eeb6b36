// The records of a gamut hull: vertices, the direction quad tree that thins them, and the triangles
// and edges of the surface.
#pragma once

#include <array>
#include <list>
#include <memory>

using GamutLab = std::array<double, 3>; // L*, a*, b*
using GamutPlane = std::array<double, 4>; // a·x + b·y + c·z + d

constexpr int GamutSlotCount = 6;

enum GamutVertexFlag : int {
    GamutSet = 1,
    GamutSurface = 2,
    GamutInside = 4,
    GamutInitial = 16,
    GamutTemporary = 32,
};

struct GamutVertex {
    int flags = 0;
    int surfaceNumber = -1;
    int references = 0;
    GamutLab point{};
    double radius = 0, longitude = 0, latitude = 0;
    double compressedRadius = 0;
    GamutLab unit{};
    GamutLab compressed{};
};

// One cell of the sphere of directions; slot 0 of a quadrant holds either a subdivision or a vertex.
struct GamutQuad {
    struct Quadrant {
        std::unique_ptr<GamutQuad> child;
        std::array<GamutVertex*, GamutSlotCount> holders{};
    };
    double width = 0, height = 0;
    double centreLongitude = 0, centreLatitude = 0;
    std::array<Quadrant, 4> quadrants;

    int quadrantOf(double longitude, double latitude) const
    {
        return (longitude >= centreLongitude ? 1 : 0) + (latitude >= centreLatitude ? 2 : 0);
    }
};

struct GamutEdge;

// A triangle; with C still missing it is a stub of the region a new point hides, holding edge AB.
struct GamutTriangle {
    std::array<GamutVertex*, 3> v{}; // A, B, C
    std::array<GamutEdge*, 3> e{}; // AB, BC, CA
    std::array<int, 3> side{}; // this triangle's index in each edge
    GamutPlane lab{}, compressed{};
    std::array<GamutPlane, 3> edgePlanes{};
    std::list<GamutTriangle>::iterator self;
    int id = 0; // creation order, for the accelerator's ties
};

struct GamutEdge {
    std::array<GamutVertex*, 2> v{};
    std::array<GamutTriangle*, 2> t{};
    std::array<int, 2> which{}; // 0 AB, 1 BC, 2 CA of t[i]
    std::list<GamutEdge>::iterator self;
};
