/*
 * Fills named parts with geometry and brings them into the frame the view draws in. Parts own
 * their elements, while the mesh's own lists hold plain pointers to the listed ones, and only
 * listed vertices decide the centre and the scale. The order of calls matters: add the listed
 * elements, then centre(), then normalise(), and only then placeInFrame() for a part built later,
 * because it reuses the stored centre and scale.
 */
#include "analyzer/Mesh.h"

#include <algorithm>
#include <cmath>

MeshFace::MeshFace(MeshVertex* a, MeshVertex* b, MeshVertex* c)
    : v{a, b, c}
{
    recompute();
}

// The normal is the cross product of the two sides leaving v[0], so the order of the corners sets
// its direction: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1).
void MeshFace::recompute()
{
    const auto& p0 = v[0]->position;
    const auto& p1 = v[1]->position;
    const auto& p2 = v[2]->position;
    const std::array<float, 3> u{p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const std::array<float, 3> w{p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    normal = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    const float length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    // Corners on one line give length 0; the normal then stays zero instead of turning into NaN.
    if (length > 0)
        for (float& c : normal)
            c /= length;
    for (int i = 0; i < 3; ++i)
        centroid[static_cast<std::size_t>(i)] = (p0[static_cast<std::size_t>(i)] + p1[static_cast<std::size_t>(i)] + p2[static_cast<std::size_t>(i)]) / 3.0f;
}

Mesh::~Mesh() = default;

MeshVertex* Mesh::addVertex(MeshPart& part, float x, float y, float z, bool listed)
{
    // Each element has its own heap block, so the pointers kept in faces, edges and lists stay
    // valid when the part's vector grows.
    MeshVertex* v = part.vertices.emplace_back(std::make_unique<MeshVertex>(x, y, z)).get();
    v->id = ++vertexCount_;
    if (listed)
        vertices_.push_back(v);
    return v;
}

MeshFace* Mesh::addFace(MeshPart& part, MeshVertex* a, MeshVertex* b, MeshVertex* c, bool listed)
{
    MeshFace* f = part.faces.emplace_back(std::make_unique<MeshFace>(a, b, c)).get();
    f->id = ++faceCount_;
    // Only listed faces enter their vertices' back links; an unlisted face is known to its part
    // alone.
    if (listed) {
        for (MeshVertex* v : f->v)
            v->faces.push_back(f);
        faces_.push_back(f);
    }
    return f;
}

MeshEdge* Mesh::addEdge(MeshPart& part, MeshVertex* a, MeshVertex* b, bool listed)
{
    MeshEdge* e = part.edges.emplace_back(std::make_unique<MeshEdge>(a, b)).get();
    e->id = ++edgeCount_;
    if (listed) {
        a->edges.push_back(e);
        b->edges.push_back(e);
        edges_.push_back(e);
    }
    return e;
}

void Mesh::addPart(std::unique_ptr<MeshPart> part)
{
    parts_.push_back(std::move(part));
}

void Mesh::removeLastPart()
{
    if (parts_.empty())
        return;
    // Elements of the mesh's own lists belong to the measurement parts, which stay; drop any
    // reference the removed part may have left there all the same.
    const MeshPart& last = *parts_.back();
    // Must run before pop_back(), which frees the elements whose addresses are compared here.
    std::erase_if(vertices_, [&](MeshVertex* v) { return std::any_of(last.vertices.begin(), last.vertices.end(), [&](const auto& o) { return o.get() == v; }); });
    std::erase_if(faces_, [&](MeshFace* f) { return std::any_of(last.faces.begin(), last.faces.end(), [&](const auto& o) { return o.get() == f; }); });
    std::erase_if(edges_, [&](MeshEdge* e) { return std::any_of(last.edges.begin(), last.edges.end(), [&](const auto& o) { return o.get() == e; }); });
    parts_.pop_back();
}

const MeshPart* Mesh::part(const QString& name) const
{
    for (const auto& p : parts_)
        if (p->name == name)
            return p.get();
    return nullptr;
}

void Mesh::centre()
{
    centroid_ = {0, 0, 0};
    if (vertices_.empty())
        return;
    // Summed in double, so that many small float values do not lose digits.
    double sum[3] = {0, 0, 0};
    for (const MeshVertex* v : vertices_)
        for (int i = 0; i < 3; ++i)
            sum[i] += v->position[static_cast<std::size_t>(i)];
    for (int i = 0; i < 3; ++i)
        centroid_[static_cast<std::size_t>(i)] = static_cast<float>(sum[i] / static_cast<double>(vertices_.size()));
    for (MeshVertex* v : vertices_)
        for (int i = 0; i < 3; ++i)
            v->position[static_cast<std::size_t>(i)] -= centroid_[static_cast<std::size_t>(i)];
    // A shift leaves normals as they are, so only the face centroids need to follow.
    for (MeshFace* f : faces_)
        for (int i = 0; i < 3; ++i)
            f->centroid[static_cast<std::size_t>(i)] -= centroid_[static_cast<std::size_t>(i)];
}

void Mesh::normalise()
{
    float farthest = 0;
    for (const MeshVertex* v : vertices_)
        farthest = std::max(farthest, std::sqrt(v->position[0] * v->position[0] + v->position[1] * v->position[1] + v->position[2] * v->position[2]));
    if (farthest <= 0) {
        scale_ = 1.0f;
        return;
    }
    // Dividing by half the greatest distance puts the farthest vertex at 2: a distance of 80 gives
    // d = 40 and scale 0.025.
    const float d = farthest / 2;
    for (MeshVertex* v : vertices_)
        for (float& c : v->position)
            c /= d;
    for (MeshFace* f : faces_)
        f->recompute();
    scale_ = 1.0f / d;
}

void Mesh::placeInFrame(MeshPart& part) const
{
    // Same order as for the mesh, shift before scale: with centre 50 and scale 0.025, 90 becomes
    // (90 - 50) * 0.025 = 1. A second call on the same part would move it again.
    for (auto& v : part.vertices)
        for (int i = 0; i < 3; ++i)
            v->position[static_cast<std::size_t>(i)] = (v->position[static_cast<std::size_t>(i)] - centroid_[static_cast<std::size_t>(i)]) * scale_;
    for (auto& f : part.faces)
        f->recompute();
}
