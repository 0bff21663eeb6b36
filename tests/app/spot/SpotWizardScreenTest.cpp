// The spot wizard's Finalize page for a new job and its View Measurement page with spots, drawn on
// a real X display at 1366 x 768 and saved as pictures to look at.
#include "SpotWizardFixture.h"

#include "../OnScreenFaults.h"

#include "wizard/WizardSteps.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

namespace {

// Shows single wizard pages in the real main window, checks which controls are visible and saves a
// picture of each state. A test enters the step first and then calls showPage, which makes it the
// current step, puts it in front and waits until the window is exposed. Visibility and layout are
// checked only after that, since isVisible is false while a parent window is hidden.
class SpotWizardScreen : public SpotWizardFixture {
protected:
    void showPage(GBaseStep* page, QSize size = QSize(1366, 768))
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "runs on an X display";
        // Only steps visible in the present mode put their items into the window's list, so the
        // mode and job flags must be set before this call.
        for (int i = 0; i < wizard->stepCount(); ++i) {
            GBaseStep* step = wizard->stepAt(i);
            if (wizard->isStepVisible(step))
                step->attachItems(window->list);
            if (step == page)
                wizard->currentIndex = i;
        }
        // Runs after the current index is set, so it works with the page about to be shown.
        wizard->updateStepVisibility();
        page->selectStepItem();
        wizard->steps->setCurrentWidget(page);
        window->stack->setCurrentWidget(wizard);
        window->resize(size);
        window->move(0, 0);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void savePicture(const QString& name)
    {
        const QString path = QStringLiteral(TESSORA_BINARY_DIR "/tests/app/spot/") + name + QStringLiteral(".png");
        QTest::qWait(0);
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1366, 768);
        EXPECT_TRUE(shot.save(path)) << path.toStdString();
    }
};

TEST_F(SpotWizardScreen, FinalizeOfANewJob)
{
    build();
    startNewJob();
    GStepSpotFinalize* page = finalize();
    page->enterStep();
    showPage(page);
    EXPECT_TRUE(page->ui->groupBox->isVisible());
    EXPECT_EQ(page->ui->groupBox->title(), QStringLiteral("Job name"));
    EXPECT_TRUE(page->ui->lineEditJobName->text().startsWith(QStringLiteral("jobname")));
    // A job not yet saved has no file to tell about and no measurements to open.
    EXPECT_FALSE(page->ui->labelFileInfo->isVisible());
    EXPECT_FALSE(page->ui->buttonmeasurements->isVisible());
    savePicture(QStringLiteral("spot-finalize-new-job"));
}

// In both modes, at the size the main window gives its pages (with their breadcrumb and buttons) on
// a screen of 1366 x 768: nothing cut, every control named.
TEST_F(SpotWizardScreen, ViewMeasurementWithSpots)
{
    build();
    selectStoredJob(QStringLiteral("Unit job"));
    // Has to follow selectStoredJob, which sets this flag to false; with it set, the wizard shows
    // View Measurement in place of the manual page.
    wizard->noxSpotJobSelected = true;
    GStepViewMeasurement* page = view();
    page->enterStep();
    addSpots(page, {QStringLiteral("Cyan"), QStringLiteral("Magenta"), QStringLiteral("Yellow")});
    page->ui.labelMeasurementFile->setText(QStringLiteral("Unit spots"));
    const QRect pageArea(0, 0, 1106, 545);
    for (const bool easy : {true, false}) {
        SCOPED_TRACE(easy ? "easy" : "advanced");
        // The mode is switched before showPage, which asks the wizard again which steps are
        // visible.
        window->setEasy(easy);
        showPage(page, pageArea.size());
        EXPECT_TRUE(page->ui.groupBoxSpotMeasurementFile->isVisible());
        EXPECT_FALSE(page->ui.groupBoxMeasurement->isVisible());
        EXPECT_FALSE(page->ui.groupBoxPositionOnPatch->isVisible());
        EXPECT_FALSE(page->ui.groupBoxCommandList->isVisible());
        EXPECT_EQ(page->itemCount(), 3);
        savePicture(easy ? QStringLiteral("spot-view-measurement-easy") : QStringLiteral("spot-view-measurement-advanced"));
        // Both checks return lists of texts, so one failure message names all the faults found in
        // this mode.
        const QStringList faults = onscreen::unnamedControls(page) + onscreen::offScreen(window.get(), pageArea);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n  ")).toStdString();
    }
}

} // namespace
