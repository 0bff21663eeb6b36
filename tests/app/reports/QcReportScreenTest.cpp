// The QC report page on a real X display at 1366 x 768: the preview shows the report and "Print" is
// enabled. The screenshot is kept beside the test for a look.
#include "../LibraryHome.h"
#include "QcReportFixture.h"

#include "foundation/ColourTransforms.h"
#include "foundation/PromptService.h"
#include "OpenedFiles.h"
#include "reportengine/ReportEngineInterface.h"
#include "reports/GStepRptQCReport.h"
#include "reports/ShippedQcTemplates.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Puts the report page alone in a window that fills the primary screen, enters its step and
// compares what the user would see with what the step did. Both tests build a fixture folder, then
// a wizard on it, then the window, and enter the step only once the window is exposed. One follows
// a good measurement through to an enabled Print button, the other a spoilt one to a failure line,
// and each ends with a grab of the screen.
class QcReportScreenTest : public LibraryHome {
protected:
    // The page alone in `window`, over the whole screen.
    static GStepRptQCReport* showPage(QWidget& window, ReportWizard& wizard)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The layout hands the page to `window`, which deletes it. Callers declare the wizard
        // before the window, so the page goes first and its wizard pointer stays valid throughout.
        auto* page = new GStepRptQCReport(false, &wizard);
        layout->addWidget(page);
        window.setGeometry(QGuiApplication::primaryScreen()->geometry());
        window.show();
        return page;
    }
};

TEST_F(QcReportScreenTest, ThePageShowsThePreviewWithPrintEnabled)
{
    GBaseWizard::useNativeMeasurementFiles();
    ColourTransforms::createColorTransforms();
    installShippedQcTemplates();
    // Answers every prompt at once, since a real message box would wait for a click that never
    // comes.
    PromptService::setAnswerer([](const PromptService::Message&) { return QMessageBox::Ok; });
    const OpenedFiles opened; // nothing opens on the test display
    QcReportFolder folder(43, 43);
    ReportWizard wizard(folder);

    QWidget window;
    GStepRptQCReport* page = showPage(window, wizard);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    page->enterStep();
    ASSERT_TRUE(page->parser.succeeded());
    EXPECT_TRUE(page->preview->printButton()->isEnabled());
    // Lets pending events run, so that the preview is painted before the grab.
    QTest::qWait(0);
    EXPECT_EQ(page->preview->pageCount(), 2);

    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    EXPECT_EQ(shot.size(), QSize(1366, 768));
    EXPECT_TRUE(shot.save(QStringLiteral(TESSORA_BINARY_DIR "/tests/app/reports/qc-report-page.png")));
    PromptService::setAnswerer({});
}

// A measurement with a value that is no number: the page says why above an empty preview, and
// Print stays disabled.
TEST_F(QcReportScreenTest, AMeasurementThatIsNoNumberIsToldOnThePage)
{
    GBaseWizard::useNativeMeasurementFiles();
    ColourTransforms::createColorTransforms();
    installShippedQcTemplates();
    QStringList boxes;
    // The lambda holds `boxes` by reference, so the answerer is reset at the end, before the list
    // goes out of scope.
    PromptService::setAnswerer([&boxes](const PromptService::Message& m) {
        boxes << m.text;
        return QMessageBox::Ok;
    });
    const OpenedFiles opened;
    QcReportFolder folder(43, 43);
    // One row of 43 patches, which is why the values below all go into `Row_Table[0]`.
    const auto shape = [](ZudiruvTarget& t) { QcReportFolder::shapeTarget(t, 43, 1, 43, "References/Strip.ref"); };
    folder.saveMeasurement(shape, [](ZudiruvTarget& record) {
        // Index 4 is the fifth patch; the message counts from 1 and so names "patch 5".
        for (int i = 0; i < 43; ++i)
            record.Row_Table[0][i].Lab_L = i == 4 ? std::nan("") : 50.0;
    }, {});
    ReportWizard wizard(folder);

    QWidget window;
    GStepRptQCReport* page = showPage(window, wizard);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    page->enterStep();
    QTest::qWait(0);
    const QLabel* failure = page->findChild<QLabel*>(QStringLiteral("labelPdfFailure"));
    ASSERT_NE(failure, nullptr);
    EXPECT_TRUE(failure->isVisible());
    EXPECT_TRUE(failure->text().contains(QStringLiteral("patch 5 holds a value that is not a number"))) << failure->text().toStdString();
    // Exactly one box, with the same text as the line on the page.
    EXPECT_EQ(boxes, QStringList{failure->text()});
    EXPECT_FALSE(page->preview->printButton()->isEnabled());
    EXPECT_FALSE(QFile::exists(folder.measurementFile(".pdf")));

    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    EXPECT_TRUE(shot.save(QStringLiteral(TESSORA_BINARY_DIR "/tests/app/reports/qc-report-page-junk.png")));
    PromptService::setAnswerer({});
}

} // namespace
