/*
 * Turns Lab rows and profiles into a mesh and lets a plugin drawing show it. The widget owns the
 * state and the drawing reads it through a pointer, so changes go into state_ first and
 * repaintAll() follows. addMeasurementGamut() starts a new mesh with the hull as first part and
 * the difference lines as second; addProfileGamut() relies on that order and treats a third part
 * as the profile. Without a drawing the mesh is still built, and a text takes the view's place.
 */
#include "analyzer/GamutViewerWidget.h"

#include "analyzer/GamutDrawing.h"
#include "analyzer/GamutDrawingModule.h"
#include "analyzer/ProfileGamutSamples.h"
#include "foundation/PromptService.h"
#include "gamut/Gamut.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QOpenGLContext>
#include <QStackedLayout>

#include <cmath>

namespace {

constexpr double surfaceResolution = 15.0;
const QString measurementsName = QStringLiteral("measurements");
const QString profileName = QStringLiteral("profile");

// The hull's surface as a part: vertices at (a*, b*, L*) in surface-number order, and its faces.
// A failed build leaves the part without geometry.
std::unique_ptr<MeshPart> hullPart(Mesh& mesh, Gamut& gamut, bool listed, const std::array<float, 4>* fixedColour)
{
    auto part = std::make_unique<MeshPart>();
    part->hasFaces = true;
    // Faces name their corners by surface number, so this table leads from the number to the mesh
    // vertex; points inside the hull have no entry.
    std::vector<MeshVertex*> bySurfaceNumber(static_cast<std::size_t>(gamut.surfaceCount()), nullptr);
    for (const GamutVertex* v : gamut.vertices()) {
        if (!(v->flags & GamutSurface))
            continue;
        // Lab values come with L* first, the mesh takes it last: (50, 20, -10) becomes (20, -10,
        // 50).
        MeshVertex* m = mesh.addVertex(*part, static_cast<float>(v->point[1]), static_cast<float>(v->point[2]),
                                       static_cast<float>(v->point[0]), listed);
        if (fixedColour) {
            m->r = (*fixedColour)[0], m->g = (*fixedColour)[1], m->b = (*fixedColour)[2], m->a = (*fixedColour)[3];
        } else {
            const GamutLab rgb = labToDisplayRgb(v->point);
            m->r = static_cast<float>(rgb[0]), m->g = static_cast<float>(rgb[1]), m->b = static_cast<float>(rgb[2]), m->a = 0.8f;
        }
        bySurfaceNumber[static_cast<std::size_t>(v->surfaceNumber)] = m;
    }
    for (const auto& [a, b, c] : gamut.triangleIndices())
        mesh.addFace(*part, bySurfaceNumber[static_cast<std::size_t>(a)], bySurfaceNumber[static_cast<std::size_t>(b)],
                     bySurfaceNumber[static_cast<std::size_t>(c)], listed);
    return part;
}

bool openGlAvailable(const QSurfaceFormat& format)
{
    // Creating a context is the actual test; this one is destroyed on return and never draws.
    QOpenGLContext context;
    context.setFormat(format);
    return context.create();
}

} // namespace

GamutViewerWidget::GamutViewerWidget(QWidget* parent)
    : QWidget(parent)
{
    state_.reset();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* host = new QWidget(this);
    stack_ = new QStackedLayout(host);
    if (GamutDrawingFactory* factory = GamutDrawingModule::factory())
        drawing_ = factory->createDrawing(this, &state_);
    unavailable_ = new QLabel(tr("OpenGL is not available: the gamut view cannot be shown."), host);
    unavailable_->setAlignment(Qt::AlignCenter);
    unavailable_->setWordWrap(true);
    // Without any OpenGL a window holding an OpenGL widget cannot even be flushed: the drawing
    // widget then stays out of the window (it still keeps the view's state), and the text shows.
    // Without the drawing's plugin the text shows as well.
    if (drawing_) {
        QWidget* view = drawing_->widget();
        if (openGlAvailable(drawing_->surfaceFormat()))
            stack_->addWidget(view);
        // The view is known here only as a QWidget, so the signal is connected by name. The queued
        // connection swaps the widgets only after the drawing's own call has returned.
        connect(view, SIGNAL(unavailable()), this, SLOT(showUnavailable()), Qt::QueuedConnection);
    }
    // A stack shows the first widget it was given: the drawing if it was added, otherwise this
    // text.
    stack_->addWidget(unavailable_);
    layout->addWidget(host);

    state_.reset();
    state_.polygons = true;
    state_.light = true;
    state_.aspectRatio = true;
    state_.shapeColors = state_.normals = state_.boundingBox = state_.backFaces = false;
    state_.displayMode = MeshViewState::Solid;
    // An empty mesh from the start, because addProfileGamut() uses it without a check.
    state_.mesh = std::make_unique<Mesh>();
}

GamutViewerWidget::~GamutViewerWidget()
{
    // The drawing widget reads the state while it goes: take it down first.
    delete drawing_;
    drawing_ = nullptr;
}

QString GamutViewerWidget::unavailableText() const
{
    return stack_->currentWidget() == unavailable_ ? unavailable_->text() : QString();
}

void GamutViewerWidget::showUnavailable()
{
    stack_->setCurrentWidget(unavailable_);
}

void GamutViewerWidget::repaintAll()
{
    update();
    // The drawing's widget is updated on its own, as updating the parent does not have to repaint
    // it.
    if (drawing_)
        drawing_->widget()->update();
}

void GamutViewerWidget::setShowDifferences(bool on)
{
    state_.showDifferences = on;
    repaintAll();
}

void GamutViewerWidget::addMeasurementGamut(const LabRows* measurement)
{
    Gamut gamut(surfaceResolution);
    // The old mesh goes with all its parts, so a profile shown before must be added again.
    state_.mesh = std::make_unique<Mesh>();
    Mesh& mesh = *state_.mesh;

    const LabRows* reference = reference_ ? &*reference_ : nullptr;
    // Without a measurement the reference forms the hull; with neither, both parts stay empty.
    const LabRows* source = measurement ? measurement : reference;
    // A row that is not a number stands for a patch without a partner: neither a point nor a line.
    const auto given = [](const GamutLab& lab) {
        return std::isfinite(lab[0]) && std::isfinite(lab[1]) && std::isfinite(lab[2]);
    };
    if (source) {
        for (const GamutLab& lab : *source)
            if (given(lab))
                gamut.addPoint(lab);
        gamut.buildSurface(); // a failure has said so on stderr; the part stays empty
    }
    std::unique_ptr<MeshPart> hull = hullPart(mesh, gamut, true, nullptr);
    hull->name = measurementsName;
    if (drawing_)
        drawing_->setGamutCentre({static_cast<float>(gamut.centre()[0]), static_cast<float>(gamut.centre()[1]),
                                  static_cast<float>(gamut.centre()[2])});
    mesh.addPart(std::move(hull));

    auto differences = std::make_unique<MeshPart>();
    differences->hasEdges = true;
    std::size_t n = 0;
    // Rows are paired by index, and rows beyond the shorter list have no partner and are left out.
    if (measurement && reference)
        n = std::min(measurement->size(), reference->size());
    else if (source)
        n = source->size();
    const auto point = [&](const GamutLab& lab) -> MeshVertex* {
        if (!given(lab))
            return nullptr;
        return mesh.addVertex(*differences, static_cast<float>(lab[1]), static_cast<float>(lab[2]), static_cast<float>(lab[0]), true);
    };
    for (std::size_t k = 0; k < n; ++k) {
        MeshVertex* measured = measurement ? point((*measurement)[k]) : nullptr;
        MeshVertex* aim = reference ? point((*reference)[k]) : nullptr;
        // A line needs both ends: if row 7 was measured but its reference is NaN, no line is drawn
        // for it.
        if (measured && aim)
            mesh.addEdge(*differences, measured, aim, true);
    }
    mesh.addPart(std::move(differences));

    if (drawing_)
        drawing_->meshChanged();
    if (layout())
        layout()->update();
    // Both parts are in the mesh by now, so hull and lines are moved and scaled together; a
    // profile added later is fitted by placeInFrame().
    mesh.centre();
    mesh.normalise();
    repaintAll();
}

void GamutViewerWidget::addProfileGamut(const QString& path)
{
    Mesh& mesh = *state_.mesh;
    if (path.isEmpty()) {
        // Hull and difference lines make two parts, so an empty path removes the profile and never
        // those.
        if (mesh.parts().size() > 2) {
            mesh.removeLastPart();
            repaintAll();
        }
        return;
    }
    QFile file(path);
    // A file that cannot be opened yields empty data and goes the same way as any other content.
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const std::optional<std::vector<GamutLab>> samples = profileGamutSamples(bytes);
    if (!samples) {
        PromptService::warning(nullptr, tr("Invalid profile"), tr("Unsupported profile!"));
        // Returns before the mesh is touched, so a rejected profile leaves the one already shown.
        return;
    }
    Gamut gamut(surfaceResolution);
    for (const GamutLab& lab : *samples)
        gamut.addPoint(lab);
    gamut.buildSurface();
    constexpr std::array<float, 4> grey{0.4f, 0.4f, 0.4f, 0.6f};
    std::unique_ptr<MeshPart> part = hullPart(mesh, gamut, false, &grey);
    part->name = profileName;
    // One profile at a time: the former is removed only once its successor has been built.
    if (mesh.parts().size() > 2)
        mesh.removeLastPart();
    mesh.placeInFrame(*part);
    mesh.addPart(std::move(part));
    repaintAll();
}
