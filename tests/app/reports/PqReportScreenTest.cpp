// The PQ report page on a real X display at 1366 x 768: the preview shows the report with its
// M-Score and "Print" is enabled. The screenshot is kept beside the test for a look.
#include "../LibraryHome.h"
#include "PqReportFixture.h"

#include "foundation/ColourTransforms.h"
#include "foundation/PromptService.h"
#include "OpenedFiles.h"
#include "reportengine/ReportEngineInterface.h"
#include "reports/GStepRptPQReport.h"
#include "reports/ShippedQcTemplates.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

class PqReportScreenTest : public LibraryHome {};

TEST_F(PqReportScreenTest, ThePageShowsThePreviewWithPrintEnabled)
{
    GBaseWizard::useNativeMeasurementFiles();
    ColourTransforms::createColorTransforms();
    installShippedPqTemplates();
    PromptService::setAnswerer([](const PromptService::Message&) { return QMessageBox::Ok; });
    const OpenedFiles opened; // nothing opens on the test display
    PqReportFolder folder(8, 12, [](int row, int column, double lab[3]) {
        lab[0] = 55 + 0.3 * row + 0.1 * column;
        lab[1] = 2;
        lab[2] = -4;
    });
    PqReportWizard wizard(folder);

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new GStepRptPQReport(false, &wizard);
    layout->addWidget(page);
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    page->enterStep();
    ReportPreviewInterface* preview = page->preview;
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->printButton()->isEnabled());
    QTest::qWait(0);
    EXPECT_EQ(preview->pageCount(), 1);

    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    EXPECT_EQ(shot.size(), QSize(1366, 768));
    EXPECT_TRUE(shot.save(QStringLiteral(TESSORA_BINARY_DIR "/tests/app/reports/pq-report-page.png")));
    PromptService::setAnswerer({});
}

} // namespace
