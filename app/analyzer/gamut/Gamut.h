// The closed surface around a cloud of CIE Lab points, radial about L* 50, a* 0, b* 0: every ray
// from that centre crosses it once. The gamut viewer draws it; VRML export and the radial and
// nearest-point queries serve other callers. Plain C++ without Qt; diagnostics go to stderr.
#pragma once

#include "gamut/GamutRecords.h"

#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class GamutAccelerator;

class Gamut {
public:
    // Resolution 0 or below gives 10, above 15 gives 15.
    explicit Gamut(double surfaceResolution);
    ~Gamut();
    Gamut(const Gamut&) = delete;
    Gamut& operator=(const Gamut&) = delete;

    // Only while collecting: once a surface exists the point is refused with a message.
    void addPoint(const GamutLab& lab);
    // Triangulates, refines the radii against that first surface and triangulates again. False
    // (after the message on stderr) leaves no surface at all.
    bool buildSurface();
    bool hasSurface() const { return !triangles_.empty(); }

    // Lab distance from the centre to the surface along the ray through `lab`, and the crossing
    // point; nullopt after an internal error. Builds the surface first when there is none.
    std::optional<double> radial(const GamutLab& lab, GamutLab* crossing = nullptr);
    // The point's own distance from the centre over the surface's.
    std::optional<double> normalizedRadial(const GamutLab& lab);
    // The closest point of the surface.
    std::optional<GamutLab> nearest(const GamutLab& lab);
    // 0, or 2 when the file cannot be written.
    int writeVrml(const std::string& path, bool axes);

    // The triangle the radial lookup picks for a direction, by the exhaustive scan or through the
    // accelerator (built on first use); the two always agree.
    const GamutTriangle* exhaustiveTriangle(const GamutLab& direction) const;
    const GamutTriangle* acceleratedTriangle(const GamutLab& direction);

    double resolution() const { return resolution_; }
    const GamutLab& centre() const { return centre_; }
    // Every record in array order; discarded ones have flags 0, hidden ones no surface flag.
    const std::vector<GamutVertex*>& vertices() const { return vertexArray_; }
    int liveVertexCount() const;
    int surfaceCount() const { return surfaceCount_; }
    const std::list<GamutTriangle>& triangles() const { return triangles_; }
    const std::list<GamutEdge>& edges() const { return edges_; }
    // The triangles as surface numbers of A, B and C.
    std::vector<std::array<int, 3>> triangleIndices() const;
    // The six slot holders of the quadrant a point falls into (quad tree inspection).
    std::array<const GamutVertex*, GamutSlotCount> slotsFor(const GamutLab& lab) const;

private:
    struct Direction;
    Direction directionOf(const GamutLab& lab) const;
    GamutVertex* newVertex(const GamutLab& lab, const Direction& d, bool append);
    void discard(GamutVertex* vertex);
    void offer(GamutQuad::Quadrant& quadrant, GamutVertex* vertex);
    GamutQuad* leafFor(const Direction& d, bool grow);
    void addInitialPoint(const GamutLab& lab);

    void triangulate();
    void addToHull(GamutVertex* x);
    void hideTriangle(GamutTriangle& triangle);
    void pushStub(std::list<GamutTriangle>::iterator stub);
    GamutTriangle& appendTriangle(std::list<GamutTriangle>& list, GamutVertex* a, GamutVertex* b, GamutVertex* c);
    GamutEdge& appendEdge(GamutVertex* a, GamutVertex* b);
    void refineRadii();
    void invalidate();
    std::optional<double> radialNoBuild(const GamutLab& lab, GamutLab* crossing);

    double resolution_;
    GamutLab centre_{50.0, 0.0, 0.0};
    std::vector<GamutVertex*> vertexArray_;
    std::vector<GamutVertex*> freeList_;
    std::unique_ptr<GamutQuad> roots_[2];
    std::list<GamutTriangle> triangles_;
    std::list<GamutTriangle> hidden_;
    std::list<GamutEdge> edges_;
    std::unique_ptr<GamutAccelerator> accelerator_;
    bool initialMode_ = false;
    int surfaceCount_ = 0;
};

// Lab to a display colour (each 0..1), lightened so that dark colours stay visible.
GamutLab labToDisplayRgb(const GamutLab& lab);
