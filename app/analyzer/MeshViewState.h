// What the gamut view shows and how it is turned, panned and zoomed; owned by the viewer, read and
// written by its drawing widget. It outlives every rebuild of the mesh.
#pragma once

#include "analyzer/Mesh.h"

#include <QMatrix4x4>

#include <array>
#include <memory>

struct MeshViewState {
    // Display modes: what paintGL draws of the parts.
    enum DisplayMode { Points = 0, LineFrame = 1, Texture = 2, Solid = 3, Wireframe = 4, Frontlines = 5, Feature = 6, Nothing = 7 };

    std::unique_ptr<Mesh> mesh;
    QMatrix4x4 model; // trackball rotation
    float panX = 0, panY = 0;
    float zoom = 0;
    float clipping = 0;
    bool pick = false;
    int pickX = 0, pickY = 0;
    float pickWidth = 0, pickHeight = 0;
    int displayMode = Nothing;
    float lightIntensity = 1.0f;
    float pointSize = 1.1f;
    float lineWidth = 1.0f;
    std::array<float, 3> background{0, 0, 0};
    bool normals = false, shapeColors = false, polygons = false, backFaces = false, light = false, aspectRatio = false,
         boundingBox = false;
    bool showDifferences = false; // not touched by reset

    // Everything but the mesh and the difference lines back to the start.
    void reset()
    {
        const bool differences = showDifferences;
        std::unique_ptr<Mesh> kept = std::move(mesh);
        *this = MeshViewState{};
        mesh = std::move(kept);
        showDifferences = differences;
    }
};
