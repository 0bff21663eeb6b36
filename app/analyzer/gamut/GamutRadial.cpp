// Queries of a built surface: the distance to it along a ray from the centre, the radii refined
// against the first surface, and the nearest surface point.
#include "gamut/Gamut.h"
#include "gamut/GamutAccelerator.h"
#include "gamut/GamutFailure.h"
#include "gamut/GamutPlanes.h"
#include "gamut/GamutTables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace GamutTables;

namespace {

GamutLab minus(const GamutLab& p, const GamutLab& q)
{
    return {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
}
double dot(const GamutLab& p, const GamutLab& q)
{
    return p[0] * q[0] + p[1] * q[1] + p[2] * q[2];
}
GamutLab cross(const GamutLab& p, const GamutLab& q)
{
    return {p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
}
GamutLab along(const GamutLab& p, double s, const GamutLab& d)
{
    return {p[0] + s * d[0], p[1] + s * d[1], p[2] + s * d[2]};
}

// The smallest rotation carrying (0, 0, 1) onto `to`, applied to `v` (Rodrigues).
GamutLab rotateFromThirdAxis(const GamutLab& to, const GamutLab& v)
{
    // The third component here is b*, as the vectors are ordered L*, a*, b*.
    constexpr GamutLab from{0, 0, 1};
    const double length = std::sqrt(dot(to, to));
    if (length < 1e-12)
        return v;
    const GamutLab w{to[0] / length, to[1] / length, to[2] / length};
    const GamutLab k = cross(from, w);
    const double sine2 = dot(k, k);
    // The target lies along the third axis, either way round, and there is no rotation axis to
    // normalise. Returning v unturned still leaves the first two axes perpendicular to the target,
    // which is what refineRadii needs.
    if (sine2 < 1e-12)
        return v;
    const double sine = std::sqrt(sine2), cosine = dot(from, w);
    const GamutLab axis{k[0] / sine, k[1] / sine, k[2] / sine};
    const GamutLab kv = cross(axis, v);
    const double kd = dot(axis, v) * (1 - cosine);
    return {v[0] * cosine + kv[0] * sine + axis[0] * kd, v[1] * cosine + kv[1] * sine + axis[1] * kd,
            v[2] * cosine + kv[2] * sine + axis[2] * kd};
}

// Closest point of triangle abc to p.
GamutLab closestOnTriangle(const GamutLab& p, const GamutLab& a, const GamutLab& b, const GamutLab& c)
{
    // The tests go through the corners and edges by the signs of dot products, and a point that
    // passes them all projects inside the face. The order matters, since later tests reuse the
    // products of earlier ones.
    const GamutLab ab = minus(b, a), ac = minus(c, a), ap = minus(p, a);
    const double d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return a;
    const GamutLab bp = minus(p, b);
    const double d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return b;
    // vc is the unscaled weight of corner c; at zero or below, p projects on or beyond edge ab.
    // With a = (0,0,0), b = (4,0,0), c = (0,4,0) and p = (1,-1,0), d1 = 4, d3 = -12 and vc = -64,
    // so the result is a quarter along ab, (1,0,0).
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return along(a, d1 / (d1 - d3), ab);
    const GamutLab cp = minus(p, c);
    const double d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return c;
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return along(a, d2 / (d2 - d6), ac);
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return along(b, (d4 - d3) / ((d4 - d3) + (d5 - d6)), minus(c, b));
    // The three weights are scaled to sum to 1. For the same triangle and p = (1,1,5), va = 128
    // and vb = vc = 64, so v and w are 0.25 and the point is (1,1,0).
    const double denominator = 1 / (va + vb + vc);
    const double v = vb * denominator, w = vc * denominator;
    return {a[0] + ab[0] * v + ac[0] * w, a[1] + ab[1] * v + ac[1] * w, a[2] + ab[2] * v + ac[2] * w};
}

} // namespace

// Tries the whole triangle list through the accelerator's own pick, and takes its choice only when
// the reported value is below planeEpsilon.
const GamutTriangle* Gamut::exhaustiveTriangle(const GamutLab& direction) const
{
    double value = 0;
    const GamutTriangle* t = GamutAccelerator::pick(triangles_, [](const GamutTriangle& x) { return &x; }, direction, value);
    return t && value < planeEpsilon ? t : nullptr;
}

// The accelerator is made from triangles_ at the first query and kept; while it exists addPoint
// refuses new points. A direction it cannot place falls back to the exhaustive search.
const GamutTriangle* Gamut::acceleratedTriangle(const GamutLab& direction)
{
    if (!hasSurface())
        return nullptr;
    if (!accelerator_)
        accelerator_ = std::make_unique<GamutAccelerator>(triangles_);
    if (const GamutTriangle* t = accelerator_->find(direction))
        return t;
    return exhaustiveTriangle(direction);
}

// Gives the distance from the centre to the surface in the direction of lab, however far out lab
// itself lies. It never starts a build, so refineRadii can call it while working on an existing
// surface. On failure crossing is left untouched.
std::optional<double> Gamut::radialNoBuild(const GamutLab& lab, GamutLab* crossing)
{
    const GamutLab d = minus(lab, centre_);
    const double length = std::sqrt(dot(d, d));
    // A point at the centre has no direction, so the L* axis stands in for it.
    const GamutLab direction = length > 1e-9 ? GamutLab{d[0] / length, d[1] / length, d[2] / length} : GamutLab{1, 0, 0};
    const GamutTriangle* t = acceleratedTriangle(direction);
    double distance = -1;
    if (t) {
        const GamutLab n{t->lab[0], t->lab[1], t->lab[2]};
        // Solves the plane equation for centre + distance * direction. With centre (50, 0, 0),
        // normal (0, 1, 0), constant -40 and direction (0, 1, 0) the distance is 40.
        distance = -(dot(n, centre_) + t->lab[3]) / dot(n, direction);
    }
    // Written as a negation so that a NaN distance fails along with a negative one.
    if (!t || !(distance >= 0)) {
        std::fprintf(stderr, "%s\n", Message::noTriangle);
        return std::nullopt;
    }
    if (crossing)
        *crossing = along(centre_, distance, direction);
    return distance;
}

std::optional<double> Gamut::radial(const GamutLab& lab, GamutLab* crossing)
{
    if (!hasSurface() && !buildSurface())
        return std::nullopt;
    return radialNoBuild(lab, crossing);
}

// Below 1 the point is inside the surface along its ray, above 1 outside: a point 30 from the
// centre with the surface at 40 gives 0.75.
std::optional<double> Gamut::normalizedRadial(const GamutLab& lab)
{
    const std::optional<double> surface = radial(lab);
    if (!surface)
        return std::nullopt;
    const GamutLab d = minus(lab, centre_);
    return std::sqrt(dot(d, d)) / *surface;
}

void Gamut::refineRadii()
{
    // Four samples around the crossing point, a third of half the resolution off it along each
    // tangent axis: the grid of -1..1 in thirds with the corners outside the unit circle dropped.
    const double s = resolution_ / 2;
    constexpr double third = 1.0 / 3.0;
    constexpr std::array<std::array<double, 2>, 4> offsets{{{-third, -third}, {-third, third}, {third, -third}, {third, third}}};
    for (GamutVertex* v : vertexArray_) {
        if (!(v->flags & GamutSet))
            continue;
        GamutLab q{};
        if (!radialNoBuild(v->point, &q))
            throw GamutFailure{};
        const GamutLab toQ = minus(q, centre_);
        // x and y are the first two axes turned with the third onto the ray, so they span the
        // plane through q perpendicular to it.
        const GamutLab x = rotateFromThirdAxis(toQ, {1, 0, 0});
        const GamutLab y = rotateFromThirdAxis(toQ, {0, 1, 0});
        double sum = 0;
        for (const auto& [i, j] : offsets) {
            const GamutLab sample{q[0] + s * (i * x[0] + j * y[0]), q[1] + s * (i * x[1] + j * y[1]), q[2] + s * (i * x[2] + j * y[2])};
            const std::optional<double> r = radialNoBuild(sample, nullptr);
            if (!r)
                throw GamutFailure{};
            sum += 20.0 * std::pow(*r, 0.25);
        }
        // Measures the vertex against the mean compressed radius of the surface around it, with 40
        // meaning level. A vertex at radius 16 gives 40 where the samples are also at 16, but 20
        // where they are at 81. The floor of 0.2 keeps the compressed point on its own side of the
        // centre.
        v->compressedRadius = std::max(0.2, 20.0 * std::pow(v->radius, 0.25) + 40.0 - sum / 4);
        for (int k = 0; k < 3; ++k)
            v->compressed[static_cast<std::size_t>(k)] = v->unit[static_cast<std::size_t>(k)] * v->compressedRadius;
    }
}

// Measures to the triangles, not the volume, so a point inside the hull also gets a point on its
// surface.
std::optional<GamutLab> Gamut::nearest(const GamutLab& lab)
{
    if (!hasSurface() && !buildSurface())
        return std::nullopt;
    // Triangles by the distance of their bounding boxes: once a box is farther than the best
    // point so far, no later triangle can be nearer.
    struct Candidate {
        double boxDistance;
        const GamutTriangle* triangle;
    };
    std::vector<Candidate> candidates;
    try {
        // Reserving room for one candidate per triangle confines allocation failure to this block;
        // the push_backs below never reallocate.
        candidates.reserve(triangles_.size());
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s\n", Message::nearestStructure);
        return std::nullopt;
    }
    for (const GamutTriangle& t : triangles_) {
        double d2 = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            const double low = std::min({t.v[0]->point[k], t.v[1]->point[k], t.v[2]->point[k]});
            const double high = std::max({t.v[0]->point[k], t.v[1]->point[k], t.v[2]->point[k]});
            // Zero when the coordinate is within the box's range; for a range of 10 to 20, a value
            // of 25 gives 5. The sum stays squared, to compare directly with the squared
            // bestDistance.
            const double outside = lab[k] < low ? low - lab[k] : lab[k] > high ? lab[k] - high : 0.0;
            d2 += outside * outside;
        }
        candidates.push_back({d2, &t});
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) { return a.boxDistance < b.boxDistance; });
    GamutLab best{};
    double bestDistance = -1;
    for (const Candidate& c : candidates) {
        if (bestDistance >= 0 && c.boxDistance > bestDistance)
            break;
        const GamutLab p = closestOnTriangle(lab, c.triangle->v[0]->point, c.triangle->v[1]->point, c.triangle->v[2]->point);
        const GamutLab d = minus(p, lab);
        if (bestDistance < 0 || dot(d, d) < bestDistance) {
            bestDistance = dot(d, d);
            best = p;
        }
    }
    return best;
}
