// The OpenGL view of the gamut mesh: fixed-function drawing (lights, colour material, immediate
// mode) on a compatibility-profile context, turned with a trackball, panned and zoomed by mouse.
#pragma once

#include "analyzer/GamutDrawing.h"
#include "analyzer/MeshViewState.h"

#include <QOpenGLFunctions_2_1>
#include <QOpenGLWidget>

#include <array>

class AxisLabels;
class QAction;
class GamutViewerWidget;

class GLMesh : public QOpenGLWidget, public GamutDrawing, protected QOpenGLFunctions_2_1 {
    Q_OBJECT
public:
    enum Interaction { None = 0, Pan = 1, Rotate = 2, Zoom = 3 };

    GLMesh(GamutViewerWidget* owner, MeshViewState* state);

    QWidget* widget() override { return this; }
    QSurfaceFormat surfaceFormat() const override { return format(); }
    void meshChanged() override;
    void setGamutCentre(const std::array<float, 3>& centre) override { gamutCentre_ = centre; }
    // False once the context could not be made or lacks the fixed-function calls.
    bool usable() const { return usable_; }
    const AxisLabels* axisLabels() const { return axisLabels_; }
    int interaction() const { return interaction_; }

    // The unit vector of the trackball under a widget point.
    std::array<float, 3> trackballVector(int x, int y) const;
    // gluPickMatrix(x, y, width, height, viewport) as a matrix.
    static QMatrix4x4 pickMatrix(float x, float y, float width, float height, const std::array<int, 4>& viewport);

public slots:
    void setDisplayMode(QAction* action);
    void setLightIntensity(int value);
    void setPointSize(int value);
    void setLineSize(int value);
    void setClipping(int value);
    void setLight(bool on);
    void setPolygons(bool on);
    void setShapeColors(bool on);
    void setNormals(bool on);
    void setBoundingBox(bool on);
    void setBackFaces(bool on);
    void setAspectRatio(bool on);
    void setBackgroundColor(QColor colour);

signals:
    void unavailable();

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintGL() override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void setFlag(bool MeshViewState::*flag, bool on);
    void drawAxes();
    void drawMeshes();
    // Runs a GL call only with a working context current.
    template <class F>
    void withContext(F&& call);

    GamutViewerWidget* owner_;
    MeshViewState* state_;
    std::array<float, 3> gamutCentre_{50, 0, 0};
    std::array<float, 3> lastVector_{0, 0, 1};
    std::array<float, 3> lastAxis_{0, 0, 1};
    int interaction_ = None;
    QPoint lastPosition_;
    std::array<int, 4> viewport_{0, 0, 1, 1};
    bool usable_ = true;
    bool initialized_ = false;
    AxisLabels* axisLabels_ = nullptr;
};
