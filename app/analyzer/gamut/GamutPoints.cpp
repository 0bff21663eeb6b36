// Collecting points: each angular cell of the direction quad tree keeps only its outermost points
// under six weightings, so the vertex count follows the number of cells, not of points.
#include "gamut/Gamut.h"
#include "gamut/GamutAccelerator.h"
#include "gamut/GamutFailure.h"
#include "gamut/GamutTables.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace GamutTables;

// A point as seen from centre_. The angles steer leafFor down the quad tree, the two limits tell
// it when a cell is small enough to stop, and newVertex turns the offsets and radius into the
// stored record.
struct Gamut::Direction {
    double dL, da, db;
    double radius, longitude, latitude;
    double longitudeLimit, latitudeLimit;
};

namespace {

double squaredDistance(const GamutLab& p, const GamutLab& q)
{
    const double x = p[0] - q[0], y = p[1] - q[1], z = p[2] - q[2];
    return x * x + y * y + z * z;
}

// Squared length of the offset from the centre after weighting, good only for comparing points
// within one slot. Offsets (10, 30, 0) and (30, 10, 0) tie at 1000 in slot 0, but slot 3 gives
// 2500 against 14500 and slot 4 gives 900 against 100, so different slots can keep different
// points.
double weightedRadius(const GamutVertex& v, const GamutLab& centre, int slot)
{
    const auto& w = slotWeights[static_cast<std::size_t>(slot)];
    const double l = w[0] * (v.point[0] - centre[0]);
    const double a = w[1] * (v.point[1] - centre[1]);
    const double b = w[2] * (v.point[2] - centre[2]);
    return l * l + a * a + b * b;
}

std::unique_ptr<GamutQuad> newQuad(double width, double height, double longitude, double latitude)
{
    auto quad = gamutAllocate(Message::quadObject, [] { return std::make_unique<GamutQuad>(); });
    quad->width = width;
    quad->height = height;
    quad->centreLongitude = longitude;
    quad->centreLatitude = latitude;
    return quad;
}

// Bit 0 of the quadrant picks the upper longitude half and bit 1 the upper latitude half, which
// must agree with GamutQuad::quadrantOf. Quadrant 3 of the root centred at (pi/2, 0) becomes a
// cell pi/2 wide centred at (3pi/4, pi/4).
std::unique_ptr<GamutQuad> childOf(const GamutQuad& parent, int quadrant)
{
    return newQuad(parent.width / 2, parent.height / 2,
                   parent.centreLongitude + ((quadrant & 1) ? 1 : -1) * parent.width / 4,
                   parent.centreLatitude + ((quadrant & 2) ? 1 : -1) * parent.height / 4);
}

} // namespace

// A resolution of zero or less becomes 10 and one above 15 becomes 15. The two roots split the
// sphere at longitude 0, which is the test leafFor starts with.
Gamut::Gamut(double surfaceResolution)
    : resolution_(surfaceResolution <= 0 ? 10.0 : std::min(surfaceResolution, 15.0))
{
    constexpr double pi = std::numbers::pi;
    roots_[0] = newQuad(pi, pi, -pi / 2, 0.0);
    roots_[1] = newQuad(pi, pi, pi / 2, 0.0);
    vertexArray_.reserve(initialCapacity);
}

// vertexArray_ owns the vertices. Quad tree holders and freeList_ only point at the same records,
// so deleting through the array frees each one once, discarded ones included.
Gamut::~Gamut()
{
    invalidate();
    for (GamutVertex* v : vertexArray_)
        delete v;
}

Gamut::Direction Gamut::directionOf(const GamutLab& lab) const
{
    Direction d{};
    d.dL = lab[0] - centre_[0];
    d.da = lab[1] - centre_[1];
    d.db = lab[2] - centre_[2];
    const double rho = std::sqrt(d.da * d.da + d.db * d.db);
    d.radius = std::sqrt(d.dL * d.dL + rho * rho);
    // Near the L* axis the hue angle means nothing, so longitude stays 0.
    if (rho >= ignoredRadius) {
        // Written out rather than atan2 so that the boundaries fall exactly where they always did.
        const double s = std::asin(std::clamp(d.db / rho, -1.0, 1.0));
        // The arcsine covers only the half with da >= 0; the other half is mirrored into the range
        // -pi to pi. For da = -1, db = 1 it gives pi - pi/4 = 3pi/4, and for db = -1 it gives pi/4
        // - pi = -3pi/4.
        d.longitude = d.da >= 0 ? s : (d.db >= 0 ? std::numbers::pi - s : -s - std::numbers::pi);
    }
    if (d.radius > 0)
        d.latitude = std::asin(std::clamp(d.dL / d.radius, -1.0, 1.0));
    const double spread = std::pow(d.radius, 1.01);
    // Meridians close up towards the poles, so the longitude limit widens by the cosine of the
    // latitude; the floor of 1e-9 keeps the divisor above zero.
    d.longitudeLimit = 4 * resolution_ / std::max(1e-9, std::fabs(std::cos(d.latitude)) * spread);
    d.latitudeLimit = 4 * resolution_ / spread;
    return d;
}

// With append the record goes to the end of vertexArray_ even when freed ones are waiting. The
// radius must be above zero, because the unit vector divides by it. Compression takes the fourth
// root: radius 16 becomes 40 and radius 81 becomes 60.
GamutVertex* Gamut::newVertex(const GamutLab& lab, const Direction& d, bool append)
{
    GamutVertex* v = nullptr;
    if (!append && !freeList_.empty()) {
        v = freeList_.back();
        freeList_.pop_back();
    } else {
        // Growing here reports a failure with its message, and it leaves room for the push_back
        // below, which therefore cannot throw and lose the new vertex.
        if (vertexArray_.size() == vertexArray_.capacity()) {
            const int capacity = static_cast<int>(vertexArray_.capacity()) * 2;
            gamutAllocate(Message::vertexPointersGrow, [&] { vertexArray_.reserve(static_cast<std::size_t>(capacity)); }, capacity);
        }
        v = gamutAllocate(Message::vertexObject, [] { return new GamutVertex; });
        vertexArray_.push_back(v);
    }
    *v = GamutVertex{};
    v->flags = GamutSet;
    v->point = lab;
    v->radius = d.radius;
    v->longitude = d.longitude;
    v->latitude = d.latitude;
    v->compressedRadius = 20.0 * std::pow(d.radius, 0.25);
    v->unit = {d.dL / d.radius, d.da / d.radius, d.db / d.radius};
    for (int i = 0; i < 3; ++i)
        v->compressed[i] = v->unit[i] * v->compressedRadius;
    return v;
}

// The record stays in vertexArray_ with its flags cleared, so loops that test GamutSet pass over
// it until newVertex takes it again.
void Gamut::discard(GamutVertex* vertex)
{
    *vertex = GamutVertex{};
    freeList_.push_back(vertex);
}

// The caller must hold a reference of its own on the vertex and drop it afterwards; a count of
// zero then means that no slot took the vertex. Ties keep the earlier occupant.
void Gamut::offer(GamutQuad::Quadrant& quadrant, GamutVertex* vertex)
{
    // A point already held in this quadrant never becomes a second vertex, whichever slots the
    // earlier one happens to hold after a subdivision.
    for (GamutVertex* occupant : quadrant.holders)
        if (occupant && occupant != vertex && squaredDistance(occupant->point, vertex->point) < samePoint)
            return;
    for (int t = 0; t < GamutSlotCount; ++t) {
        GamutVertex*& occupant = quadrant.holders[static_cast<std::size_t>(t)];
        if (occupant == vertex)
            continue;
        if (occupant && weightedRadius(*vertex, centre_, t) <= weightedRadius(*occupant, centre_, t))
            continue;
        if (occupant && --occupant->references == 0)
            discard(occupant);
        occupant = vertex;
        ++vertex->references;
    }
}

GamutQuad* Gamut::leafFor(const Direction& d, bool grow)
{
    GamutQuad* quad = roots_[d.longitude >= 0 ? 1 : 0].get();
    for (;;) {
        const int q = quad->quadrantOf(d.longitude, d.latitude);
        GamutQuad::Quadrant& quadrant = quad->quadrants[static_cast<std::size_t>(q)];
        if (quadrant.child) {
            quad = quadrant.child.get();
            continue;
        }
        // Limits are tested on the quad, not on its quadrant. At resolution 10, radius 50 and
        // latitude 0 both limits are about 0.769, so quads shrink from pi through 1.571 and 0.785
        // to 0.393 before one is returned. Without grow nothing is split, whatever the size.
        if ((quad->width <= d.longitudeLimit && quad->height <= d.latitudeLimit) || !grow)
            return quad;
        const auto taken = quadrant.holders;
        quadrant.holders = {};
        quadrant.child = childOf(*quad, q);
        GamutQuad* child = quadrant.child.get();
        // Each taken vertex is held while it is placed again, so that it survives losing a slot.
        std::vector<GamutVertex*> distinct;
        for (GamutVertex* v : taken)
            if (v) {
                // One count is given back per slot held. A vertex in three slots falls to 0, gets
                // 1 as a hold, and ends with the number of slots it wins in the child.
                --v->references;
                if (std::find(distinct.begin(), distinct.end(), v) == distinct.end())
                    distinct.push_back(v);
            }
        for (GamutVertex* v : distinct)
            ++v->references;
        for (GamutVertex* v : taken)
            if (v)
                offer(child->quadrants[static_cast<std::size_t>(child->quadrantOf(v->longitude, v->latitude))], v);
        for (GamutVertex* v : distinct)
            if (--v->references == 0)
                discard(v);
        quad = child;
    }
}

// Once a surface or an accelerator exists the point is refused with a message. Points within
// ignoredRadius of the centre are dropped silently, as they have no usable direction.
void Gamut::addPoint(const GamutLab& lab)
{
    if (hasSurface() || accelerator_) {
        std::fprintf(stderr, "%s\n", Message::cantAdd);
        return;
    }
    const Direction d = directionOf(lab);
    if (d.radius < ignoredRadius)
        return;
    try {
        GamutQuad* leaf = leafFor(d, true);
        GamutVertex* v = newVertex(lab, d, false);
        v->references = 1; // held while it is offered
        offer(leaf->quadrants[static_cast<std::size_t>(leaf->quadrantOf(d.longitude, d.latitude))], v);
        if (--v->references == 0)
            discard(v);
    } catch (const GamutFailure&) {
        // The message is written; the point is lost, the record stays usable.
    }
}

void Gamut::addInitialPoint(const GamutLab& lab)
{
    // A discarded record has its point reset to (0, 0, 0), so without the flag test it could pass
    // for a match near the origin.
    for (GamutVertex* v : vertexArray_)
        if ((v->flags & GamutSet) && squaredDistance(v->point, lab) < samePoint) {
            v->flags |= GamutInitial;
            return;
        }
    GamutVertex* v = newVertex(lab, directionOf(lab), true);
    v->flags = GamutSet | GamutInitial | GamutTemporary;
}

int Gamut::liveVertexCount() const
{
    return static_cast<int>(std::count_if(vertexArray_.begin(), vertexArray_.end(), [](const GamutVertex* v) { return v->flags & GamutSet; }));
}

// Looks up the cell without splitting it, which is why the const_cast changes nothing. Empty slots
// come back null, and one vertex may fill several.
std::array<const GamutVertex*, GamutSlotCount> Gamut::slotsFor(const GamutLab& lab) const
{
    const Direction d = directionOf(lab);
    GamutQuad* leaf = const_cast<Gamut*>(this)->leafFor(d, false);
    const auto& holders = leaf->quadrants[static_cast<std::size_t>(leaf->quadrantOf(d.longitude, d.latitude))].holders;
    std::array<const GamutVertex*, GamutSlotCount> out{};
    std::copy(holders.begin(), holders.end(), out.begin());
    return out;
}
