// The surface: an incremental convex hull, not in Lab but in the radially compressed space, so
// that concave parts of a gamut survive; widened wherever a new point's direction would leave the
// hidden region, so that every ray from the centre still crosses the surface once.
#include "gamut/Gamut.h"
#include "gamut/GamutAccelerator.h"
#include "gamut/GamutFailure.h"
#include "gamut/GamutPlanes.h"
#include "gamut/GamutTables.h"

#include <algorithm>

using namespace GamutTables;

namespace {

// The compressed plane tells which points see the triangle, a negative value meaning the outer
// side. Edge plane k runs through the origin and the side from corner k to k + 1, the same side as
// e[k], and is negative towards the triangle's interior.
void computePlanes(GamutTriangle& t)
{
    gamutPlaneThrough(t.v[0]->point, t.v[1]->point, t.v[2]->point, t.lab);
    gamutPlaneThrough(t.v[0]->compressed, t.v[1]->compressed, t.v[2]->compressed, t.compressed);
    constexpr GamutLab origin{0, 0, 0};
    for (int k = 0; k < 3; ++k)
        gamutPlaneThrough(origin, t.v[static_cast<std::size_t>(k)]->unit, t.v[static_cast<std::size_t>((k + 1) % 3)]->unit,
                          t.edgePlanes[static_cast<std::size_t>(k)]);
}

// Clears GamutInside as well, because hideTriangle() sets it on outline corners that in fact stay
// on the surface.
void markOnSurface(GamutVertex* v)
{
    v->flags = (v->flags | GamutSurface) & ~GamutInside;
}

} // namespace

GamutTriangle& Gamut::appendTriangle(std::list<GamutTriangle>& list, GamutVertex* a, GamutVertex* b, GamutVertex* c)
{
    GamutTriangle& t = gamutAllocate(Message::triangle, [&]() -> GamutTriangle& { return list.emplace_back(); });
    t.v = {a, b, c};
    // List iterators survive insertions, other erasures and splicing, so a triangle can later be
    // erased through self without a search.
    t.self = std::prev(list.end());
    return t;
}

GamutEdge& Gamut::appendEdge(GamutVertex* a, GamutVertex* b)
{
    GamutEdge& e = gamutAllocate(Message::edge, [&]() -> GamutEdge& { return edges_.emplace_back(); });
    e.v = {a, b};
    e.self = std::prev(edges_.end());
    return e;
}

bool Gamut::buildSurface()
{
    if (hasSurface())
        return true;
    try {
        triangulate();
        refineRadii();
        // The second pass needs empty lists and cleared flags: triangulate() skips points still
        // marked as inside.
        invalidate();
        triangulate();
        return true;
    } catch (const GamutFailure&) {
        // Drops a half-built hull, so that hasSurface() is false afterwards.
        invalidate();
        return false;
    }
}

void Gamut::triangulate()
{
    // On the second pass this unmarks the first pass's corners, so that only the new ones are
    // found below.
    for (GamutVertex* v : vertexArray_)
        v->flags &= ~GamutInitial;
    std::erase_if(vertexArray_, [](GamutVertex* v) {
        if (!(v->flags & GamutTemporary))
            return false;
        delete v;
        return true;
    });

    initialMode_ = true;
    for (const GamutLab& offset : initialOffsets)
        addInitialPoint({centre_[0] + offset[0], centre_[1] + offset[1], centre_[2] + offset[2]});
    initialMode_ = false;

    std::array<GamutVertex*, 4> corner{};
    std::size_t found = 0;
    // The start tables address the corners by the order they are found in, so this has to happen
    // before the array is sorted.
    for (GamutVertex* v : vertexArray_)
        if ((v->flags & GamutInitial) && found < corner.size())
            corner[found++] = v;
    if (found < corner.size())
        gamutFail(Message::noInitial);

    std::array<GamutTriangle*, 4> tetrahedron{};
    for (std::size_t i = 0; i < tetrahedron.size(); ++i) {
        const auto& [a, b, c] = initialTriangles[i];
        tetrahedron[i] = &appendTriangle(triangles_, corner[static_cast<std::size_t>(a)], corner[static_cast<std::size_t>(b)],
                                         corner[static_cast<std::size_t>(c)]);
    }
    // Links edges and triangles both ways: e.t[s]->e[e.which[s]] is the edge itself, and the
    // triangle's side at that slot is s. Hiding and widening find neighbours through these links,
    // so every change must keep both ends in step.
    for (const InitialEdge& row : initialEdges) {
        GamutEdge& e = appendEdge(corner[static_cast<std::size_t>(row.v0)], corner[static_cast<std::size_t>(row.v1)]);
        const std::array<std::pair<int, int>, 2> sides{{{row.t0, row.which0}, {row.t1, row.which1}}};
        for (std::size_t s = 0; s < 2; ++s) {
            GamutTriangle* t = tetrahedron[static_cast<std::size_t>(sides[s].first)];
            const auto which = static_cast<std::size_t>(sides[s].second);
            e.t[s] = t;
            e.which[s] = sides[s].second;
            t->e[which] = &e;
            t->side[which] = static_cast<int>(s);
        }
    }
    for (GamutTriangle* t : tetrahedron)
        computePlanes(*t);
    for (GamutVertex* v : corner)
        v->flags |= GamutSurface;

    // Outermost first, so that most points fall inside at once.
    std::stable_sort(vertexArray_.begin(), vertexArray_.end(),
                     [](const GamutVertex* x, const GamutVertex* y) { return x->compressedRadius > y->compressedRadius; });
    // Skips the corners, both those still on the surface and those an earlier point has hidden.
    for (GamutVertex* v : std::vector<GamutVertex*>(vertexArray_))
        if ((v->flags & (GamutSet | GamutSurface | GamutInside)) == GamutSet)
            addToHull(v);

    // Numbers run from 0 over surface vertices only, in sorted order; the rest get -1.
    surfaceCount_ = 0;
    for (GamutVertex* v : vertexArray_)
        v->surfaceNumber = (v->flags & GamutSurface) ? surfaceCount_++ : -1;
}

// Stubs are the directed sides around the hidden region, and a side shared by two hidden triangles
// cancels out. Hiding (A,B,C) leaves AB, BC, CA; hiding (B,A,D) next brings BA, which removes AB
// and itself, and leaves BC, CA, AD, DB.
void Gamut::pushStub(std::list<GamutTriangle>::iterator stub)
{
    for (auto other = hidden_.begin(); other != stub; ++other) {
        const bool same = (other->v[0] == stub->v[0] && other->v[1] == stub->v[1])
                          || (other->v[0] == stub->v[1] && other->v[1] == stub->v[0]);
        if (!same)
            continue;
        if (other->e[0] != stub->e[0])
            gamutFail(Message::faceMatch);
        // The edge has lost both its triangles. It goes first because it is reached through the
        // stub, and the return follows at once because both iterators are then dead.
        edges_.erase(stub->e[0]->self);
        hidden_.erase(other);
        hidden_.erase(stub);
        return;
    }
}

void Gamut::hideTriangle(GamutTriangle& triangle)
{
    // A copy, since the erase destroys the triangle the caller's reference names.
    const GamutTriangle t = triangle;
    triangles_.erase(t.self);
    for (GamutVertex* v : t.v)
        v->flags = (v->flags & ~GamutSurface) | GamutInside;
    for (std::size_t k = 0; k < 3; ++k) {
        GamutTriangle& stub = appendTriangle(hidden_, t.v[k], t.v[(k + 1) % 3], nullptr);
        stub.e[0] = t.e[k];
        stub.side[0] = t.side[k];
        stub.edgePlanes[0] = t.edgePlanes[k];
        GamutEdge* e = t.e[k];
        // The edge now leads to the stub at slot 0, while its other side still leads to the
        // neighbour that widening may hide next.
        e->t[static_cast<std::size_t>(t.side[k])] = &stub;
        e->which[static_cast<std::size_t>(t.side[k])] = 0;
        pushStub(stub.self);
    }
}

// Replaces every triangle the point can see by a fan from the region's outline to the point.
// hidden_ is empty on entry and again on a normal return.
void Gamut::addToHull(GamutVertex* x)
{
    x->flags &= ~(GamutSurface | GamutInside);
    for (auto it = triangles_.begin(); it != triangles_.end();) {
        // Steps on before hideTriangle() erases the current element.
        GamutTriangle& t = *it++;
        if (gamutPlaneValue(t.compressed, x->compressed) < 0)
            hideTriangle(t);
    }
    // No triangle sees the point, so it lies within the hull or on it and the surface stays as it
    // is.
    if (hidden_.empty()) {
        x->flags |= GamutInside;
        return;
    }

    // Widen until the point's direction lies strictly inside the hidden region's outline.
    for (bool widened = true; widened;) {
        widened = false;
        for (const GamutTriangle& stub : hidden_) {
            // On this side, by more than planeEpsilon, the direction is within the outline at this
            // stub; otherwise the triangle across the edge is hidden too.
            if (gamutPlaneValue(stub.edgePlanes[0], x->compressed) <= -planeEpsilon)
                continue;
            // A missing third corner marks a stub, so in that case no visible triangle is left
            // across the edge to hide.
            GamutTriangle* beyond = stub.e[0]->t[static_cast<std::size_t>(1 - stub.side[0])];
            if (!beyond || !beyond->v[2])
                gamutFail(Message::faceMatch);
            hideTriangle(*beyond);
            widened = true;
            // Hiding adds and erases stubs, so the scan has to start afresh.
            break;
        }
    }

    // The third corner turns each stub into a real triangle, whose planes can only now be
    // computed.
    for (GamutTriangle& s : hidden_) {
        s.v[2] = x;
        computePlanes(s);
    }
    // The triangle starting where s ends is its neighbour in the fan. An outline AB, BC, CA gets
    // the new edges xB, xC and xA, each slot 1 of one triangle and slot 2 of the next.
    for (GamutTriangle& s : hidden_) {
        auto q = std::find_if(hidden_.begin(), hidden_.end(), [&](const GamutTriangle& t) { return t.v[0] == s.v[1]; });
        if (q == hidden_.end())
            gamutFail(Message::faceMatch);
        GamutEdge& e = appendEdge(x, s.v[1]);
        e.t = {&s, &*q};
        e.which = {1, 2};
        s.e[1] = &e;
        s.side[1] = 0;
        q->e[2] = &e;
        q->side[2] = 1;
    }
    for (GamutTriangle& s : hidden_) {
        markOnSurface(s.v[0]);
        markOnSurface(s.v[1]);
    }
    // Splicing moves the nodes without copying them, so edge pointers and self stay valid, and it
    // empties hidden_ for the next point.
    triangles_.splice(triangles_.end(), hidden_);
    markOnSurface(x);
}

// Removes the surface but keeps the points. The accelerator goes too, as it points into
// triangles_.
void Gamut::invalidate()
{
    triangles_.clear();
    hidden_.clear();
    edges_.clear();
    accelerator_.reset();
    for (GamutVertex* v : vertexArray_) {
        v->flags &= ~(GamutSurface | GamutInside);
        v->surfaceNumber = -1;
    }
    surfaceCount_ = 0;
}

// The numbers count surface vertices only, so they are not positions in vertices(). Without a
// surface the result is empty.
std::vector<std::array<int, 3>> Gamut::triangleIndices() const
{
    std::vector<std::array<int, 3>> out;
    out.reserve(triangles_.size());
    for (const GamutTriangle& t : triangles_)
        out.push_back({t.v[0]->surfaceNumber, t.v[1]->surfaceNumber, t.v[2]->surfaceNumber});
    return out;
}
