// The drawing of the gamut view: an OpenGL widget that comes from a plugin (GamutDrawingModule),
// loaded when the first gamut view is made, so that Qt's OpenGL modules stay out of the program's
// start. The view keeps the state the drawing shows; the drawing only reads it.
#pragma once

#include "analyzer/MeshViewState.h"

#include <QtPlugin>

#include <array>

class GamutViewerWidget;
class QSurfaceFormat;
class QWidget;

class GamutDrawing {
public:
    virtual ~GamutDrawing() = default;

    // The drawing as a widget (parentless until the view takes it in); it signals "unavailable()"
    // once OpenGL cannot draw.
    virtual QWidget* widget() = 0;
    // The format the drawing asks of its OpenGL context.
    virtual QSurfaceFormat surfaceFormat() const = 0;
    // After the view's mesh was replaced.
    virtual void meshChanged() = 0;
    virtual void setGamutCentre(const std::array<float, 3>& centre) = 0;
};

class GamutDrawingFactory {
public:
    virtual ~GamutDrawingFactory() = default;
    // A drawing of `state`, which outlives it.
    virtual GamutDrawing* createDrawing(GamutViewerWidget* owner, MeshViewState* state) = 0;
};

#define GamutDrawingFactory_iid "org.tessora.GamutDrawingFactory/1"
Q_DECLARE_INTERFACE(GamutDrawingFactory, GamutDrawingFactory_iid)
