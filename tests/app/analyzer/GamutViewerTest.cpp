// The gamut viewer's geometry and controls, without drawing: the parts a measurement, a reference
// and a profile give, the frame they share, display modes and the mouse.
#include "gamutdrawing/AxisLabels.h"
#include "gamutdrawing/GLMesh.h"
#include "analyzer/GamutViewerWidget.h"
#include "analyzer/ProfileGamutSamples.h"
#include "foundation/PromptService.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <lcms2.h>

#include <gtest/gtest.h>

#include <cmath>

// The program's main() (FlowLayoutTest.cpp) makes the application object.

namespace {

// The view's drawing comes from its plugin; this test links the drawing's code too, so that it can
// look inside.
GLMesh* drawingOf(const GamutViewerWidget& viewer)
{
    // The cast is unchecked and holds only as long as the drawing the viewer loads really is a
    // GLMesh.
    return static_cast<GLMesh*>(viewer.drawing());
}

using LabRows = GamutViewerWidget::LabRows;

// A small gamut-shaped set of rows: a ring of chromatic patches at three lightness levels.
LabRows rows(int count, double shift)
{
    LabRows out;
    for (int i = 0; i < count; ++i) {
        const double hue = 2 * 3.14159265 * i / count;
        // Lightness cycles through 30, 70 and 110 as the hue advances, so neighbouring patches
        // differ in level and the points span a volume. The shift moves L and a* but not b*, which
        // puts rows built with 1.5 about 2.1 away from their unshifted partners.
        const double L = 30.0 + 40.0 * (i % 3);
        out.push_back({L + shift, 60 * std::cos(hue) + shift, 60 * std::sin(hue)});
    }
    return out;
}

QString writeSrgbProfile(const QTemporaryDir& dir)
{
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    // With a null buffer lcms reports just the size needed; the second call then fills a buffer of
    // that size.
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(static_cast<int>(size), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    const QString path = dir.filePath(QStringLiteral("srgb.icc"));
    // The QFile closes as the function returns, which flushes the bytes before a caller opens the
    // path. The file lasts as long as the caller's QTemporaryDir.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// The differences are the part at index 1, after the measurements. at() throws if that part is
// absent, where [] would read past the end.
const MeshPart& differences(GamutViewerWidget& viewer)
{
    return *viewer.viewState().mesh->parts().at(1);
}

// Takes the place of the user for the current scope: each prompt is recorded and answered with Ok,
// so a test can check what was asked.
struct Prompts {
    Prompts()
    {
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            seen.push_back(m);
            return QMessageBox::Ok;
        });
    }
    // The answerer captures this, so it has to be removed before the object goes away; a later
    // prompt would otherwise write into a dead vector.
    ~Prompts() { PromptService::setAnswerer({}); }
    std::vector<PromptService::Message> seen;
};

} // namespace

TEST(GamutViewer, DifferencePartFollowsTheSources)
{
    struct Case {
        int measured, reference; // -1: none
        int points, lines;
        bool hull;
    };
    // Points count the rows of both sources, but rows are paired by index and unpaired ones
    // dropped: 10 measured against 12 reference rows give 10 pairs, hence 20 points and 10 lines.
    // A single source shows its own rows without lines. One source is enough for a hull.
    const Case cases[] = {
        {-1, -1, 0, 0, false},
        {10, 12, 20, 10, true},
        {10, -1, 10, 0, true},
        {-1, 12, 12, 0, true},
    };
    for (const Case& c : cases) {
        GamutViewerWidget viewer;
        if (c.reference >= 0)
            viewer.setReference(rows(c.reference, 1.5));
        // The count of -1 is raised to 0 to get an empty set of rows, but the viewer is then given
        // a null pointer, which stands for no measurement. The call is made in either case because
        // it is what the checks below expect to have built the mesh.
        const LabRows measured = rows(std::max(c.measured, 0), 0);
        viewer.addMeasurementGamut(c.measured >= 0 ? &measured : nullptr);
        const Mesh& mesh = *viewer.viewState().mesh;
        // Both parts exist even with no source at all, so code that indexes them need not check
        // for an empty viewer.
        ASSERT_EQ(mesh.parts().size(), 2u);
        EXPECT_EQ(mesh.parts()[0]->name, QStringLiteral("measurements"));
        EXPECT_EQ(mesh.parts()[0]->faces.empty(), !c.hull) << c.measured << "/" << c.reference;
        EXPECT_TRUE(differences(viewer).name.isEmpty());
        EXPECT_FALSE(differences(viewer).hasFaces);
        EXPECT_EQ(static_cast<int>(differences(viewer).vertices.size()), c.points);
        EXPECT_EQ(static_cast<int>(differences(viewer).edges.size()), c.lines);
        // Hull vertices and difference points share one frame: centred, the farthest at 2.
        float farthest = 0;
        for (const MeshVertex* v : mesh.vertices())
            farthest = std::max(farthest, std::hypot(v->position[0], v->position[1], v->position[2]));
        // Without vertices there is no farthest one to scale by; the frame then stays at scale 1
        // around the origin.
        if (mesh.vertices().empty()) {
            EXPECT_EQ(mesh.scale(), 1.0f);
            EXPECT_EQ(mesh.centroid(), (std::array<float, 3>{0, 0, 0}));
        } else {
            EXPECT_NEAR(farthest, 2.0f, 1e-5);
        }
    }
}

TEST(GamutViewer, ProfilePartIsAddedOnceAndRemovedByAnEmptyPath)
{
    QTemporaryDir dir;
    const QString srgb = writeSrgbProfile(dir);
    GamutViewerWidget viewer;
    const LabRows measured = rows(24, 0);
    viewer.addMeasurementGamut(&measured);
    // Removing a profile when none is shown must leave the two basic parts alone. Adding the same
    // one twice afterwards must give three parts, not four.
    viewer.addProfileGamut(QString());
    EXPECT_EQ(viewer.viewState().mesh->parts().size(), 2u);
    viewer.addProfileGamut(srgb);
    viewer.addProfileGamut(srgb);
    const Mesh& mesh = *viewer.viewState().mesh;
    ASSERT_EQ(mesh.parts().size(), 3u);
    EXPECT_EQ(mesh.parts()[2]->name, QStringLiteral("profile"));
    EXPECT_GT(mesh.parts()[2]->faces.size(), 100u);
    // The profile part stays out of the mesh's own lists and takes the mesh's frame.
    for (const MeshVertex* v : mesh.vertices())
        EXPECT_TRUE(std::none_of(mesh.parts()[2]->vertices.begin(), mesh.parts()[2]->vertices.end(), [&](const auto& p) { return p.get() == v; }));
    EXPECT_EQ(mesh.parts()[2]->vertices.front()->a, 0.6f);
    viewer.addProfileGamut(QString());
    EXPECT_EQ(viewer.viewState().mesh->parts().size(), 2u);
    // A rebuild of the measurement gamut drops the profile.
    viewer.addProfileGamut(srgb);
    // Whoever rebuilds the measurement gamut and still wants the profile shown has to add it
    // again.
    viewer.addMeasurementGamut(&measured);
    EXPECT_EQ(viewer.viewState().mesh->parts().size(), 2u);
}

TEST(GamutViewer, AFileThatIsNoProfileIsReportedAndChangesNothing)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("notes.icc"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("CGATS.17\nthis is no profile\n");
    // Closing flushes the buffered text, so the viewer reads the full content when it opens the
    // path itself.
    file.close();
    GamutViewerWidget viewer;
    const LabRows measured = rows(24, 0);
    viewer.addMeasurementGamut(&measured);
    // A readable file with the wrong content and a path that does not exist must end in the same
    // single warning, with the mesh still at two parts.
    for (const QString& path : {text, dir.filePath(QStringLiteral("missing.icc"))}) {
        // Made anew for each path, so the expected count of one prompt belongs to that path alone.
        Prompts prompts;
        viewer.addProfileGamut(path);
        ASSERT_EQ(prompts.seen.size(), 1u);
        EXPECT_EQ(prompts.seen[0].kind, PromptService::Kind::Warning);
        EXPECT_EQ(prompts.seen[0].title, QStringLiteral("Invalid profile"));
        EXPECT_EQ(prompts.seen[0].text, QStringLiteral("Unsupported profile!"));
        EXPECT_EQ(prompts.seen[0].parent, nullptr);
        EXPECT_EQ(viewer.viewState().mesh->parts().size(), 2u);
    }
}

TEST(GamutViewer, RgbProfileSamplesReachWhiteAndTheFullPrimaries)
{
    QTemporaryDir dir;
    QFile file(writeSrgbProfile(dir));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto samples = profileGamutSamples(file.readAll());
    ASSERT_TRUE(samples);
    // 6 * 26 * 26 is 4056: each face counts in full, with nothing deducted for the cube edges that
    // two faces share.
    EXPECT_EQ(samples->size(), 6u * 26u * 26u); // the six faces of the cube
    // Searches for a sample near a colour, by straight distance in Lab, so the test does not
    // depend on the order of the samples. The neutral ends are held to 0.5, the saturated colours
    // to 2.
    const auto has = [&](GamutLab lab, double tolerance) {
        return std::any_of(samples->begin(), samples->end(), [&](const GamutLab& s) {
            return std::hypot(s[0] - lab[0], s[1] - lab[1], s[2] - lab[2]) < tolerance;
        });
    };
    EXPECT_TRUE(has({100, 0, 0}, 0.5)); // white
    EXPECT_TRUE(has({0, 0, 0}, 0.5));
    EXPECT_TRUE(has({54.3, 80.8, 69.9}, 2.0)); // full red (D50)
    EXPECT_TRUE(has({97.6, -15.7, 93.4}, 2.0)); // red and green at full: yellow
    EXPECT_FALSE(profileGamutSamples(QByteArray("not a profile")).has_value());
}

TEST(GamutViewer, DisplayModeFollowsTheActionsToolTipExactly)
{
    GamutViewerWidget viewer;
    GLMesh* gl = drawingOf(viewer);
    QAction action;
    // The same action is reused with a new tool tip each time, so the tip is the one thing that
    // can change the mode.
    const auto choose = [&](const char* tip) {
        action.setToolTip(QString::fromLatin1(tip));
        gl->setDisplayMode(&action);
        return viewer.viewState().displayMode;
    };
    EXPECT_EQ(viewer.viewState().displayMode, MeshViewState::Solid);
    EXPECT_EQ(choose("solid"), MeshViewState::Solid);
    EXPECT_EQ(choose("Points"), MeshViewState::Points);
    // This is the call that shows case matters: the mode is Points here, and an unknown tip leaves
    // it as it was. The same tip above could not tell, since the mode was Solid already.
    EXPECT_EQ(choose("solid"), MeshViewState::Points);
    EXPECT_EQ(choose("Wireframe"), MeshViewState::LineFrame); // the empty mesh has no faces
    // The measurement gives the mesh faces, and the same tip now selects Wireframe instead of
    // LineFrame.
    const LabRows measured = rows(24, 0);
    viewer.addMeasurementGamut(&measured);
    EXPECT_EQ(choose("Wireframe"), MeshViewState::Wireframe);
    EXPECT_EQ(choose("Texture"), MeshViewState::Texture);
    EXPECT_EQ(choose("Feature"), MeshViewState::Feature);
    EXPECT_EQ(choose("Frontlines"), MeshViewState::Frontlines);
    EXPECT_EQ(choose("Solid"), MeshViewState::Solid);
}

TEST(GamutViewer, MouseTurnsPansAndZooms)
{
    GamutViewerWidget viewer;
    viewer.resize(400, 300);
    GLMesh* gl = drawingOf(viewer);
    gl->resize(400, 300);
    // A reference to the live state, so each check below reads what the events before it have
    // left; zoom and turn are not reset between the gestures.
    MeshViewState& state = viewer.viewState();

    // Right drag over the full height adds 3 to the zoom.
    QTest::mousePress(gl, Qt::RightButton, {}, QPoint(200, 0));
    EXPECT_EQ(gl->interaction(), GLMesh::Zoom);
    // A move event carries NoButton as its cause and the held button in its button state. The
    // handler can tell a drag from a plain move by that state, so the event is built by hand.
    QMouseEvent move(QEvent::MouseMove, QPointF(200, 300), QPointF(200, 300), Qt::NoButton, Qt::RightButton, {});
    QApplication::sendEvent(gl, &move);
    QTest::mouseRelease(gl, Qt::RightButton, {}, QPoint(200, 300));
    EXPECT_NEAR(state.zoom, 3.0f, 1e-5);
    EXPECT_EQ(gl->interaction(), GLMesh::None);

    // Middle drag pans by three view units per widget size.
    QTest::mousePress(gl, Qt::MiddleButton, {}, QPoint(100, 100));
    QMouseEvent pan(QEvent::MouseMove, QPointF(200, 50), QPointF(200, 50), Qt::NoButton, Qt::MiddleButton, {});
    QApplication::sendEvent(gl, &pan);
    QTest::mouseRelease(gl, Qt::MiddleButton, {}, QPoint(200, 50));
    // 100 of 400 pixels to the right is 3 * 100 / 400 = 0.75. 50 of 300 pixels upwards is +0.5,
    // because widget y grows downwards and view y upwards.
    EXPECT_NEAR(state.panX, 0.75f, 1e-5);
    EXPECT_NEAR(state.panY, 0.5f, 1e-5);

    // Left drag turns the model about the axis across the drag.
    QTest::mousePress(gl, Qt::LeftButton, {}, QPoint(200, 150));
    // The drag starts at the widget's centre and runs level, so the axis across it is the vertical
    // one.
    QMouseEvent turn(QEvent::MouseMove, QPointF(260, 150), QPointF(260, 150), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(gl, &turn);
    QTest::mouseRelease(gl, Qt::LeftButton, {}, QPoint(260, 150));
    EXPECT_FALSE(state.model.isIdentity());
    const QVector3D x = state.model.map(QVector3D(1, 0, 0));
    EXPECT_LT(x.x(), 1.0f);
    EXPECT_NEAR(x.y(), 0.0f, 1e-5); // turned about the vertical axis only

    // A wheel with a pixel delta zooms by it over the height; one with angles only by notches.
    const float before = state.zoom;
    QWheelEvent pixels(QPointF(10, 10), QPointF(10, 10), QPoint(0, 30), QPoint(0, 120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(gl, &pixels);
    // 30 pixels over a height of 300 take 0.1 off the zoom.
    EXPECT_NEAR(state.zoom, before - 0.1f, 1e-5);
    // The null pixel delta leaves just the angle: 240 is two notches of 120 at 0.1 each, which
    // brings the total from 0.1 to 0.3 below the start.
    QWheelEvent notches(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 240), Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(gl, &notches);
    EXPECT_NEAR(state.zoom, before - 0.3f, 1e-5);
}

TEST(GamutViewer, AxesAreNamedWhereTheyLieOnView)
{
    GamutViewerWidget viewer;
    viewer.resize(400, 300);
    GLMesh* gl = drawingOf(viewer);
    gl->resize(400, 300);
    const LabRows measured = rows(30, 0);
    viewer.addMeasurementGamut(&measured);
    for (const float zoom : {0.0f, 3.0f}) {
        viewer.viewState().zoom = zoom;
        // QMap sorts its keys, so the expected list is in character order, '+' before '-' before
        // 'L', whatever order the labels come in.
        QMap<QString, QPointF> at;
        for (const AxisLabels::Label& label : gl->axisLabels()->labels())
            at.insert(label.text, label.at);
        // Must stop the test on a mismatch: operator[] below would insert a missing label at (0,
        // 0) and compare that.
        ASSERT_EQ(at.keys(), (QStringList{"+a*", "+b*", "-a*", "-b*", "L*"})) << "zoom " << zoom;
        EXPECT_GT(at["+a*"].x(), at["-a*"].x());
        // Widget y grows downwards, so the smaller value is the higher label.
        EXPECT_LT(at["+b*"].y(), at["-b*"].y()) << "+b* up";
        for (const QPointF& p : at)
            EXPECT_TRUE(QRectF(0, 0, 400, 300).contains(p));
    }
}

TEST(GamutViewer, TrackballRimLiesOnTheEquator)
{
    GamutViewerWidget viewer;
    GLMesh* gl = drawingOf(viewer);
    gl->resize(200, 100);
    const auto centre = gl->trackballVector(100, 50);
    EXPECT_NEAR(centre[2], 1.0f, 1e-6);
    // Two edge middles and a corner. The corner lies farther out than the edges do, yet it too
    // must be brought back to a unit vector with z at 0, or a drag starting there would have no
    // valid direction.
    for (const QPoint p : {QPoint(0, 50), QPoint(200, 0), QPoint(100, 100)}) {
        const auto v = gl->trackballVector(p.x(), p.y());
        EXPECT_NEAR(v[2], 0.0f, 1e-6);
        EXPECT_NEAR(std::hypot(v[0], v[1], v[2]), 1.0f, 1e-6);
    }
}

TEST(GamutViewer, PickMatrixNarrowsTheViewToTheRegion)
{
    // A 10x10 region at the viewport's centre scales by the viewport over the region, no shift.
    const QMatrix4x4 m = GLMesh::pickMatrix(50, 40, 10, 10, {0, 0, 100, 80});
    EXPECT_EQ(m.map(QVector3D(0, 0, 0)), QVector3D(0, 0, 0));
    // The scales are 100 / 10 = 10 across and 80 / 10 = 8 down, so 0.1 and 0.125 both land on 1,
    // the edge of the view. Depth passes through unchanged.
    EXPECT_EQ(m.map(QVector3D(0.1f, 0.125f, 0.5f)), QVector3D(1, 1, 0.5f));
}
