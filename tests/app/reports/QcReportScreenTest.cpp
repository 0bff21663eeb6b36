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
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

class QcReportScreenTest : public LibraryHome {};

TEST_F(QcReportScreenTest, ThePageShowsThePreviewWithPrintEnabled)
{
    GBaseWizard::useNativeMeasurementFiles();
    ColourTransforms::createColorTransforms();
    installShippedQcTemplates();
    PromptService::setAnswerer([](const PromptService::Message&) { return QMessageBox::Ok; });
    const OpenedFiles opened; // nothing opens on the test display
    QcReportFolder folder(43, 43);
    ReportWizard wizard(folder);

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new GStepRptQCReport(false, &wizard);
    layout->addWidget(page);
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    page->enterStep();
    ASSERT_TRUE(page->parser.succeeded());
    EXPECT_TRUE(page->preview->printButton()->isEnabled());
    QTest::qWait(0);
    EXPECT_EQ(page->preview->pageCount(), 2);

    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    EXPECT_EQ(shot.size(), QSize(1366, 768));
    EXPECT_TRUE(shot.save(QStringLiteral(TESSORA_BINARY_DIR "/tests/app/reports/qc-report-page.png")));
    PromptService::setAnswerer({});
}

} // namespace
