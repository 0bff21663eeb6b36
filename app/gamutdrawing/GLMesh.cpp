#include "gamutdrawing/GLMesh.h"

#include "gamutdrawing/AxisLabels.h"

#include <QAction>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// The zoom of one wheel notch (120 eighths of a degree) on wheels that report angles only, as X11
// wheels do: about 5 % of the view's width.
constexpr float wheelNotchZoom = 0.1f;

struct DisplayModeName {
    const char* tooltip;
    int mode; // -1: "Wireframe", which depends on the mesh
};
constexpr DisplayModeName displayModeNames[] = {
    {"Texture", MeshViewState::Texture}, {"Solid", MeshViewState::Solid}, {"Frontlines", MeshViewState::Frontlines},
    {"Wireframe", -1}, {"Points", MeshViewState::Points}, {"Feature", MeshViewState::Feature},
};

struct Light {
    GLenum id;
    std::array<GLfloat, 4> position;
};
constexpr Light lights[] = {
    {GL_LIGHT0, {1, 1, 0, 0}},
    {GL_LIGHT1, {-1, -1, 0, 0}},
    {GL_LIGHT2, {-0.1f, -0.1f, 1, 0}},
    {GL_LIGHT3, {0.1f, 0.1f, -1, 0}},
};

} // namespace

GLMesh::GLMesh(GamutViewerWidget* owner, MeshViewState* state)
    : owner_(owner)
    , state_(state)
{
    // The drawing is fixed-function: it needs a compatibility context.
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setDepthBufferSize(24);
    setFormat(format);
    setMouseTracking(false);
    setFocusPolicy(Qt::ClickFocus);
    axisLabels_ = new AxisLabels(this, state_, &viewport_, &gamutCentre_);
}

void GLMesh::resizeEvent(QResizeEvent* event)
{
    QOpenGLWidget::resizeEvent(event);
    if (!initialized_)
        viewport_ = {0, 0, width(), height()};
    axisLabels_->setGeometry(rect());
}

template <class F>
void GLMesh::withContext(F&& call)
{
    if (!initialized_ || !usable_ || !isValid())
        return;
    makeCurrent();
    call();
    doneCurrent();
}

void GLMesh::meshChanged()
{
    interaction_ = None;
    if (!state_->mesh)
        state_->displayMode = MeshViewState::Nothing;
    update();
}

void GLMesh::initializeGL()
{
    if (!context() || !context()->isValid() || !initializeOpenGLFunctions()) {
        usable_ = false;
        emit unavailable();
        return;
    }
    initialized_ = true;
    glClearColor(state_->background[0], state_->background[1], state_->background[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const GLfloat ambient[] = {0.1f, 0.1f, 0.1f, 1.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    const GLfloat diffuse[] = {0.6f, 0.6f, 0.6f, 1.0f};
    for (const Light& light : lights) {
        glLightfv(light.id, GL_DIFFUSE, diffuse);
        glLightfv(light.id, GL_POSITION, light.position.data());
        glEnable(light.id);
    }
    if (state_->light)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glLineWidth(1.0f);
    glPointSize(1.0f);
    glEnable(GL_POINT_SMOOTH);
    if (state_->backFaces)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void GLMesh::showEvent(QShowEvent* event)
{
    QOpenGLWidget::showEvent(event);
    // A context that could not be made never reaches initializeGL: look once the widget is up.
    QTimer::singleShot(0, this, [this] {
        if (usable_ && isVisible() && !isValid()) {
            usable_ = false;
            emit unavailable();
        }
    });
}

void GLMesh::resizeGL(int width, int height)
{
    if (!initialized_)
        return;
    if (state_->aspectRatio) {
        const int side = std::max(width, height);
        viewport_ = {(width - side) / 2, (height - side) / 2, side, side};
    } else {
        viewport_ = {0, 0, width, height};
    }
    // The widget draws into a framebuffer of device pixels.
    const qreal ratio = devicePixelRatioF();
    glViewport(static_cast<GLint>(viewport_[0] * ratio), static_cast<GLint>(viewport_[1] * ratio),
               static_cast<GLsizei>(viewport_[2] * ratio), static_cast<GLsizei>(viewport_[3] * ratio));
}

QMatrix4x4 GLMesh::pickMatrix(float x, float y, float width, float height, const std::array<int, 4>& viewport)
{
    QMatrix4x4 m;
    if (width <= 0 || height <= 0)
        return m;
    m.translate((static_cast<float>(viewport[2]) - 2 * (x - static_cast<float>(viewport[0]))) / width,
                (static_cast<float>(viewport[3]) - 2 * (y - static_cast<float>(viewport[1]))) / height, 0);
    m.scale(static_cast<float>(viewport[2]) / width, static_cast<float>(viewport[3]) / height, 1);
    return m;
}

void GLMesh::paintGL()
{
    if (!initialized_)
        return;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(1, 1, 1, 0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMultMatrixf(state_->model.constData());

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (state_->pick) {
        const QMatrix4x4 pick = pickMatrix(static_cast<float>(state_->pickX),
                                           static_cast<float>(2 * viewport_[1] + viewport_[3] - state_->pickY),
                                           state_->pickWidth, state_->pickHeight, viewport_);
        glMultMatrixf(pick.constData());
    }
    const float zoom = state_->zoom;
    glOrtho(-2.1 - state_->panX - zoom, 2.1 - state_->panX + zoom, -2.1 - state_->panY - zoom, 2.1 - state_->panY + zoom,
            -3.1 - zoom - state_->clipping, 3.1);
    glMatrixMode(GL_MODELVIEW);

    if (state_->mesh) {
        drawAxes();
        const int mode = state_->displayMode;
        if (mode == MeshViewState::Texture || mode == MeshViewState::Solid || mode == MeshViewState::Wireframe) {
            glPolygonMode(GL_FRONT_AND_BACK, mode == MeshViewState::Wireframe ? GL_LINE : GL_FILL);
            drawMeshes();
        }
    }
    glPopMatrix();
    glFlush();
    axisLabels_->update();
}

void GLMesh::drawAxes()
{
    // Four arms in the plane L* = 0 (red +a*, green -a*, blue -b*, yellow +b*) and a grey L* axis.
    const float s = state_->mesh->scale();
    const float e = 2 * s, D = 128 * s, c = -gamutCentre_[0] * s, top = 100 * s;
    struct Arm {
        std::array<float, 3> colour;
        std::array<std::array<float, 3>, 2> outer;
    };
    const Arm arms[] = {
        {{1, 0, 0}, {{{D, e, c}, {D, 0, c}}}},
        {{0, 1, 0}, {{{-D, e, c}, {-D, 0, c}}}},
        {{0, 0, 1}, {{{e, -D, c}, {0, -D, c}}}},
        {{1, 1, 0}, {{{e, D, c}, {0, D, c}}}},
        {{0.8f, 0.8f, 0.8f}, {{{e, e, top}, {0, 0, top}}}},
    };
    glDisable(GL_LIGHTING);
    for (const Arm& arm : arms) {
        glColor4f(arm.colour[0], arm.colour[1], arm.colour[2], 1);
        glBegin(GL_POLYGON);
        glVertex3f(0, 0, c);
        glVertex3f(e, e, c);
        glVertex3fv(arm.outer[0].data());
        glVertex3fv(arm.outer[1].data());
        glEnd();
    }
    glEnable(GL_LIGHTING);
}

void GLMesh::drawMeshes()
{
    glDisable(GL_TEXTURE_2D);
    glEnableClientState(GL_COLOR_ARRAY);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const auto& part : state_->mesh->parts()) {
        if (part->hasFaces) {
            for (const auto& face : part->faces) {
                glLoadName(static_cast<GLuint>(face->id));
                glBegin(GL_TRIANGLES);
                glNormal3fv(face->normal.data());
                for (const MeshVertex* v : face->v) {
                    glColor4f(v->r, v->g, v->b, v->a);
                    glVertex3fv(v->position.data());
                }
                glEnd();
            }
        } else if (part->hasEdges && state_->showDifferences) {
            glDisable(GL_LIGHTING);
            glColor4f(1, 0, 0, 1);
            glBegin(GL_LINES);
            for (const auto& edge : part->edges) {
                glVertex3fv(edge->v[0]->position.data());
                glVertex3fv(edge->v[1]->position.data());
            }
            glEnd();
            glEnable(GL_LIGHTING);
        }
    }
    glDisableClientState(GL_COLOR_ARRAY);
}

void GLMesh::setDisplayMode(QAction* action)
{
    if (state_->mesh && action) {
        const QString tip = action->toolTip();
        for (const DisplayModeName& name : displayModeNames)
            if (tip == QLatin1String(name.tooltip)) {
                state_->displayMode = name.mode >= 0 ? name.mode
                                      : state_->mesh->faces().empty() ? MeshViewState::LineFrame
                                                                      : MeshViewState::Wireframe;
                break;
            }
    }
    update();
}

void GLMesh::setLightIntensity(int value)
{
    const float i = static_cast<float>(value - 10) * 0.02f + 0.4f;
    state_->lightIntensity = i;
    withContext([&] {
        const GLfloat diffuse[] = {i, i, i, i};
        for (const Light& light : lights)
            glLightfv(light.id, GL_DIFFUSE, diffuse);
    });
    update();
}

void GLMesh::setPointSize(int value)
{
    state_->pointSize = static_cast<float>(value) * 0.2f + 1.0f;
    withContext([&] { glPointSize(state_->pointSize); });
    update();
}

void GLMesh::setLineSize(int value)
{
    state_->lineWidth = static_cast<float>(value);
    withContext([&] { glLineWidth(state_->lineWidth); });
    update();
}

void GLMesh::setClipping(int value)
{
    state_->clipping = -static_cast<float>(value) / 10.0f;
    update();
}

void GLMesh::setFlag(bool MeshViewState::*flag, bool on)
{
    state_->*flag = on;
    update();
}

void GLMesh::setLight(bool on)
{
    setFlag(&MeshViewState::light, on);
}

void GLMesh::setPolygons(bool on)
{
    setFlag(&MeshViewState::polygons, on);
}

void GLMesh::setShapeColors(bool on)
{
    setFlag(&MeshViewState::shapeColors, on);
}

void GLMesh::setNormals(bool on)
{
    setFlag(&MeshViewState::normals, on);
}

void GLMesh::setBoundingBox(bool on)
{
    setFlag(&MeshViewState::boundingBox, on);
}

void GLMesh::setBackFaces(bool on)
{
    setFlag(&MeshViewState::backFaces, on);
}

void GLMesh::setAspectRatio(bool on)
{
    setFlag(&MeshViewState::aspectRatio, on);
}

void GLMesh::setBackgroundColor(QColor colour)
{
    state_->background = {static_cast<float>(colour.red()) / 255.0f, static_cast<float>(colour.green()) / 255.0f,
                          static_cast<float>(colour.blue()) / 255.0f};
    withContext([&] { glClearColor(state_->background[0], state_->background[1], state_->background[2], 0); });
    update();
}

std::array<float, 3> GLMesh::trackballVector(int x, int y) const
{
    const float w = static_cast<float>(std::max(1, width())), h = static_cast<float>(std::max(1, height()));
    const float X = (2.0f * static_cast<float>(x) - w) / w;
    const float Y = (h - 2.0f * static_cast<float>(y)) / h;
    const float r = std::sqrt(X * X + Y * Y);
    const float Z = std::cos(std::min(r, 1.0f) * 1.570796325f);
    const float length = std::sqrt(X * X + Y * Y + Z * Z);
    return {X / length, Y / length, Z / length};
}

void GLMesh::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    const QPoint at = event->position().toPoint();
    switch (event->button()) {
    case Qt::LeftButton:
        interaction_ = Rotate;
        setCursor(Qt::CrossCursor);
        lastVector_ = trackballVector(at.x(), at.y());
        break;
    case Qt::RightButton:
        interaction_ = Zoom;
        setCursor(Qt::SizeVerCursor);
        lastPosition_ = at;
        break;
    case Qt::MiddleButton:
        interaction_ = Pan;
        setCursor(Qt::SizeAllCursor);
        lastPosition_ = at;
        break;
    default:
        break;
    }
}

void GLMesh::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const float w = static_cast<float>(std::max(1, width())), h = static_cast<float>(std::max(1, height()));
    switch (interaction_) {
    case Pan:
        state_->panX += 3.0f * static_cast<float>(at.x() - lastPosition_.x()) / w;
        state_->panY -= 3.0f * static_cast<float>(at.y() - lastPosition_.y()) / h;
        lastPosition_ = at;
        break;
    case Zoom:
        state_->zoom += 3.0f * static_cast<float>(at.y() - lastPosition_.y()) / h;
        lastPosition_ = at;
        break;
    case Rotate: {
        const std::array<float, 3> v = lastVector_, next = trackballVector(at.x(), at.y());
        const std::array<float, 3> axis{v[1] * next[2] - v[2] * next[1], v[2] * next[0] - v[0] * next[2], v[0] * next[1] - v[1] * next[0]};
        const float dx = next[0] - v[0], dy = next[1] - v[1], dz = next[2] - v[2];
        const float angle = 180.0f * std::sqrt(dx * dx + dy * dy + dz * dz);
        if (axis[0] != 0 || axis[1] != 0 || axis[2] != 0) {
            QMatrix4x4 rotation;
            rotation.rotate(angle, axis[0], axis[1], axis[2]);
            state_->model = rotation * state_->model;
            lastAxis_ = axis;
        }
        lastVector_ = next;
        break;
    }
    default:
        break;
    }
    update();
}

void GLMesh::mouseReleaseEvent(QMouseEvent*)
{
    interaction_ = None;
    setCursor(Qt::ArrowCursor);
}

void GLMesh::wheelEvent(QWheelEvent* event)
{
    if (!event->pixelDelta().isNull())
        state_->zoom -= static_cast<float>(event->pixelDelta().y()) / static_cast<float>(std::max(1, height()));
    else
        state_->zoom -= static_cast<float>(event->angleDelta().y()) / 120.0f * wheelNotchZoom;
    update();
}
