// The surface as a VRML 2.0 world, for viewers outside the program.
#include "gamut/Gamut.h"

#include <cstdio>
#include <memory>

namespace {

// The Lab axes: a box per half axis (centre and size in the file's a*, b*, L* frame) and its label.
struct AxisBox {
    double x, y, z, sx, sy, sz;
    double r, g, b;
    const char* label;
};
// The boxes are centred, so a half axis 100 long sits at 50 to run from 0 to 100. Points are
// written relative to centre_, so the axes cross at the gamut's centre.
constexpr AxisBox axisBoxes[] = {
    {0, 0, 50, 2, 2, 100, 0.7, 0.7, 0.7, "+L*"},
    {0, 0, 0, 2, 2, 2, 0.7, 0.7, 0.7, "0"},
    {50, 0, 0, 100, 2, 2, 1, 0, 0, "+a*"},
    {-50, 0, 0, 100, 2, 2, 0, 1, 0, "-a*"},
    {0, 50, 0, 2, 100, 2, 1, 1, 0, "+b*"},
    {0, -50, 0, 2, 100, 2, 0, 0, 1, "-b*"},
};

struct FileCloser {
    void operator()(std::FILE* f) const
    {
        if (f)
            std::fclose(f);
    }
};

} // namespace

// Returns 0 on success and 2 on any failure. The surface is built before the file is opened, so a
// failed build neither creates nor empties a file.
int Gamut::writeVrml(const std::string& path, bool axes)
{
    if (!hasSurface() && !buildSurface())
        return 2;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "w"));
    if (!file) {
        std::fprintf(stderr, "Error opening output file '%s'\n", path.c_str());
        return 2;
    }
    std::FILE* f = file.get();
    std::fprintf(f, "#VRML V2.0 utf8\n\n# Created by Quenvari Tessora\n\n");
    std::fprintf(f, "Transform {\n  children [\n");
    std::fprintf(f, "    NavigationInfo {\n      type \"EXAMINE\"\n    }\n");
    std::fprintf(f, "    DirectionalLight {\n      intensity 0.2\n      ambientIntensity 0.1\n      direction -1 -1 -1\n    }\n");
    std::fprintf(f, "    DirectionalLight {\n      intensity 0.6\n      ambientIntensity 0.2\n      direction 1 1 1\n    }\n");
    // By VRML's default orientation the view looks along negative z, here down the L* axis from
    // 250 above the centre.
    std::fprintf(f, "    Viewpoint {\n      position 0 0 250\n      fieldOfView 0.9\n      description \"Oblique\"\n    }\n");
    if (axes)
        for (const AxisBox& a : axisBoxes) {
            std::fprintf(f, "    Transform {\n      translation %f %f %f\n      children [\n", a.x, a.y, a.z);
            std::fprintf(f, "        Shape {\n          appearance Appearance { material Material { diffuseColor %f %f %f } }\n", a.r, a.g, a.b);
            std::fprintf(f, "          geometry Box { size %f %f %f }\n        }\n", a.sx, a.sy, a.sz);
            std::fprintf(f, "        Shape {\n          geometry Text { string [\"%s\"] fontStyle FontStyle { size 5 } }\n        }\n", a.label);
            std::fprintf(f, "      ]\n    }\n");
        }
    std::fprintf(f, "    Shape {\n      geometry IndexedFaceSet {\n        ccw FALSE\n        convex TRUE\n");
    std::fprintf(f, "        coord Coordinate {\n          point [\n");
    // Faces refer to points by position, so the order written here must agree with the numbering
    // in triangleIndices.
    for (const GamutVertex* v : vertexArray_)
        if (v->flags & GamutSurface)
            std::fprintf(f, "            %f %f %f,\n", v->point[1] - centre_[1], v->point[2] - centre_[2], v->point[0] - centre_[0]);
    std::fprintf(f, "          ]\n        }\n        coordIndex [\n");
    // The -1 ends each face in a VRML index list.
    for (const auto& [a, b, c] : triangleIndices())
        std::fprintf(f, "          %d, %d, %d, -1\n", a, b, c);
    std::fprintf(f, "        ]\n        colorPerVertex TRUE\n        color Color {\n          color [\n");
    // With no colorIndex, VRML reuses coordIndex for the colours. This loop must therefore pick
    // the same vertices in the same order as the point loop.
    for (const GamutVertex* v : vertexArray_)
        if (v->flags & GamutSurface) {
            const GamutLab rgb = labToDisplayRgb(v->point);
            std::fprintf(f, "            %f %f %f,\n", rgb[0], rgb[1], rgb[2]);
        }
    std::fprintf(f, "          ]\n        }\n      }\n    }\n  ]\n}\n");
    // The error flag has to be read while the stream is still open. Buffered output may fail only
    // when flushed, so the result of fclose counts too, and release keeps FileCloser from closing
    // the file a second time.
    const bool written = !std::ferror(f);
    if (std::fclose(file.release()) != 0 || !written) {
        std::fprintf(stderr, "Error closing output file '%s'\n", path.c_str());
        return 2;
    }
    return 0;
}
