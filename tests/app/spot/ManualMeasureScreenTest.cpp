// The "Manual Measure" page drawn on a real X display at 1366 x 768 and saved as pictures: on a QMX
// Pvq with its position box and a command list half run, and on a handheld unit in spot mode,
// without them.
#include "ManualMeasureFixture.h"
#include "RecordingSpotDevice.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {

// Shows the page in a real window, brings it into a chosen state, checks which controls are
// visible and saves a picture of the screen. show() builds and enters the page for an instrument;
// spots then come either straight from reading() or from pushes on the fake that the spot-mode
// worker picks up. The tests need an X display and fail early on another platform.
class ManualMeasureScreen : public ManualMeasureFixture {
protected:
    void show(const WizardInstrument& instrument, const QStringList& commands = {})
    {
        makePage(device, instrument);
        job->commandList = commands;
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "runs on an X display";
        job->target->Display_Values = 1;
        showWindowOnScreen();
        wizard->enterPage();
    }

    void savePicture(const QString& name)
    {
        const QString path = QStringLiteral(TESSORA_BINARY_DIR "/tests/app/spot/") + name + QStringLiteral(".png");
        // Lets pending events run, paint events among them, so that the picture shows the latest
        // state.
        QTest::qWait(0);
        // Window 0 stands for the whole screen, so the picture is its top left 1366 x 768 area and
        // not just the page.
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1366, 768);
        EXPECT_TRUE(shot.save(path)) << path.toStdString();
    }

    static SpotReading reading(double L, double a, double b)
    {
        auto record = QSharedPointer<ZudiruvData>::create();
        record->Measured = 1;
        record->Lab_L = L;
        record->Lab_a = a;
        record->Lab_b = b;
        // A made-up rising curve that scales with L and ignores a and b. For L = 52 it starts at
        // 0.52 * 0.4 = 0.208 and grows by 0.00624 a step.
        for (int k = 0; k < ZUDIRUV_SPECTRUM_COUNT; ++k)
            record->Spectrum[k] = L / 100.0 * (0.4 + 0.012 * k);
        return record;
    }

    // The page gets this by reference, so it must outlive any worker that still calls it.
    RecordingSpotDevice device;
};

TEST_F(ManualMeasureScreen, PvqPageWithPositionBoxAndCommandList)
{
    WizardInstrument pvq = connected();
    pvq.qmx = pvq.pvq = pvq.pvqOrQmxVqType = true;
    show(pvq, {";measure two spots", "DOWN", "PA100,200", "OBJECT_NAME=Left", "M", "PR50,0", "M", "UP"});
    // No run is started: the half-run look is put together by hand from one stored spot, a
    // highlighted line and a position. X 150 is where PR50,0 leads from 100.
    page->addNewSpotMeasurement(100, 200, QStringLiteral("Left"), reading(52.0, 41.0, 12.0));
    page->highlightCommandInList(5);
    page->setXYControlsPos(150, 200);

    EXPECT_TRUE(page->ui.groupBoxPositionOnPatch->isVisible());
    EXPECT_TRUE(page->ui.groupBoxCommandList->isVisible());
    EXPECT_TRUE(page->ui.pushButtonMeasuringHead->isVisible());
    EXPECT_FALSE(page->ui.pushButtonMeasure->isVisible()) << "a command list measures, not the button";
    EXPECT_FALSE(page->ui.pushButtonAddSpot->isVisible());
    EXPECT_TRUE(page->ui.pushButtonExecuteCommands->isEnabled());
    EXPECT_FALSE(page->ui.pushButtonCancelCommands->isEnabled());
    EXPECT_FALSE(page->ui.labelSpotModeHint->isVisible()) << "the table instrument is driven from here";
    EXPECT_EQ(page->ui.spinBoxXValue->value(), 150);
    // The bar runs against Y, so Y 200 stands 200 below its maximum; with a maximum of 3000 the
    // value would be 2800.
    EXPECT_EQ(page->ui.verticalScrollBar->value(), page->ui.verticalScrollBar->maximum() - 200);
    savePicture(QStringLiteral("manual-measure-pvq"));
}

TEST_F(ManualMeasureScreen, NoxPageInSpotMode)
{
    WizardInstrument nox = connected();
    nox.nox = true;
    show(nox);
    device.push();
    device.push();
    // The spots come through the worker, so the page has them only some time after the pushes.
    ASSERT_TRUE(waitFor([&] { return page->spotList().size() == 2; }, 10000));

    EXPECT_FALSE(page->ui.groupBoxPositionOnPatch->isVisible());
    EXPECT_FALSE(page->ui.groupBoxCommandList->isVisible());
    EXPECT_FALSE(page->ui.groupBoxCalibrate->isVisible());
    EXPECT_TRUE(page->ui.groupBoxMeasurement->isVisible());
    EXPECT_TRUE(page->ui.labelSpotModeHint->isVisible()) << "readings start at the unit";
    savePicture(QStringLiteral("manual-measure-nox"));
    // Ends spot mode, and with it the worker's use of the fake, before the test is over.
    page->leaveStep();
}

// The vq unit takes its readings at the instrument: the page says so. The page, its spot list, the
// delta E and the spectrum fit a 1366 x 768 screen without scrolling.
TEST_F(ManualMeasureScreen, VqPageInSpotModeSaysWhereReadingsStart)
{
    WizardInstrument vq = connected();
    vq.vqSpectralUnit = true;
    show(vq);
    device.push();
    device.push();
    ASSERT_TRUE(waitFor([&] { return page->spotList().size() == 2; }, 10000));
    page->itemAt(0)->click();
    // The first spot becomes the reference and the second is then selected, which gives the delta
    // E two different spots to compare.
    page->itemAt(0)->form().setReference->click();
    page->itemAt(1)->click();
    EXPECT_TRUE(page->ui.labelSpotModeHint->isVisible());
    EXPECT_TRUE(page->ui.labelDeltaEValue->isVisible());
    // Measures the height the content needs at least, not its present size, so the check does not
    // depend on how large the window is.
    EXPECT_LE(page->ui.widgetStep->widget()->minimumSizeHint().height(), 520)
        << "fits the page area of the main window";
    savePicture(QStringLiteral("manual-measure-vq"));
    page->leaveStep();
}

} // namespace
