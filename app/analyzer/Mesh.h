// The geometry the gamut viewer draws, in named parts: the measured hull ("measurements"), the
// difference lines between measured and reference patches, and an ICC profile's hull ("profile").
// Positions are single precision, x = a*, y = b*, z = L*, in view units once centred and normalised.
#pragma once

#include <QString>

#include <array>
#include <memory>
#include <vector>

struct MeshFace;
struct MeshEdge;

struct MeshVertex {
    MeshVertex(float x, float y, float z) : position{x, y, z} {}
    std::array<float, 3> position;
    float r = 0, g = 0, b = 0, a = 0;
    int id = 0;
    std::vector<MeshFace*> faces;
    std::vector<MeshEdge*> edges;
};

struct MeshFace {
    MeshFace(MeshVertex* a, MeshVertex* b, MeshVertex* c);
    // Normal and centroid from the current positions.
    void recompute();
    std::array<MeshVertex*, 3> v;
    std::array<float, 3> normal{};
    std::array<float, 3> centroid{};
    int id = 0;
};

struct MeshEdge {
    MeshEdge(MeshVertex* a, MeshVertex* b) : v{a, b} {}
    std::array<MeshVertex*, 2> v;
    int id = 0;
};

// A part owns its elements. A face part draws triangles, a part with edges but no faces lines.
struct MeshPart {
    bool hasFaces = false;
    bool hasEdges = false;
    std::vector<std::unique_ptr<MeshFace>> faces;
    std::vector<std::unique_ptr<MeshEdge>> edges;
    std::vector<std::unique_ptr<MeshVertex>> vertices;
    QString name;
};

class Mesh {
public:
    Mesh() = default;
    virtual ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;
    virtual int type() const { return 99; }
    virtual void touch() {}

    // Elements take the next id of their kind; `listed` also puts them into the mesh's own lists,
    // which centring and normalising go through.
    MeshVertex* addVertex(MeshPart& part, float x, float y, float z, bool listed);
    MeshFace* addFace(MeshPart& part, MeshVertex* a, MeshVertex* b, MeshVertex* c, bool listed);
    MeshEdge* addEdge(MeshPart& part, MeshVertex* a, MeshVertex* b, bool listed);

    void addPart(std::unique_ptr<MeshPart> part);
    void removeLastPart();
    const std::vector<std::unique_ptr<MeshPart>>& parts() const { return parts_; }
    const MeshPart* part(const QString& name) const;

    // Moves the mesh's own vertices so that their mean is the origin (0 for an empty mesh).
    void centre();
    // Scales them so that the farthest lies at distance 2 (scale 1 for an empty or flat mesh).
    void normalise();
    // Brings a part built after centring and normalising into the same frame.
    void placeInFrame(MeshPart& part) const;

    const std::vector<MeshVertex*>& vertices() const { return vertices_; }
    const std::vector<MeshFace*>& faces() const { return faces_; }
    const std::vector<MeshEdge*>& edges() const { return edges_; }
    const std::array<float, 3>& centroid() const { return centroid_; }
    float scale() const { return scale_; }

private:
    std::vector<MeshVertex*> vertices_;
    std::vector<MeshFace*> faces_;
    std::vector<MeshEdge*> edges_;
    int vertexCount_ = 0, faceCount_ = 0, edgeCount_ = 0;
    std::array<float, 3> centroid_{0, 0, 0};
    float scale_ = 1.0f;
    std::vector<std::unique_ptr<MeshPart>> parts_;
};
