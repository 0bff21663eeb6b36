// The spot wizard's Finalize page for a new job and its View Measurement page with spots, drawn on
// a real X display at 1366 x 768 and saved as pictures to look at.
#include "SpotWizardFixture.h"

#include "wizard/WizardSteps.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

namespace {

class SpotWizardScreen : public SpotWizardFixture {
protected:
    void showPage(GBaseStep* page)
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "runs on an X display";
        for (int i = 0; i < wizard->stepCount(); ++i) {
            GBaseStep* step = wizard->stepAt(i);
            if (wizard->isStepVisible(step))
                step->attachItems(window->list);
            if (step == page)
                wizard->currentIndex = i;
        }
        wizard->updateStepVisibility();
        page->selectStepItem();
        wizard->steps->setCurrentWidget(page);
        window->stack->setCurrentWidget(wizard);
        window->resize(1366, 768);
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
    EXPECT_FALSE(page->ui->labelFileInfo->isVisible());
    EXPECT_FALSE(page->ui->buttonmeasurements->isVisible());
    savePicture(QStringLiteral("spot-finalize-new-job"));
}

TEST_F(SpotWizardScreen, ViewMeasurementWithSpots)
{
    build();
    window->easy = true;
    selectStoredJob(QStringLiteral("Unit job"));
    wizard->noxSpotJobSelected = true;
    GStepViewMeasurement* page = view();
    page->enterStep();
    addSpots(page, {QStringLiteral("Cyan"), QStringLiteral("Magenta"), QStringLiteral("Yellow")});
    page->ui.labelMeasurementFile->setText(QStringLiteral("Unit spots"));
    showPage(page);
    EXPECT_TRUE(page->ui.groupBoxSpotMeasurementFile->isVisible());
    EXPECT_FALSE(page->ui.groupBoxMeasurement->isVisible());
    EXPECT_FALSE(page->ui.groupBoxPositionOnPatch->isVisible());
    EXPECT_FALSE(page->ui.groupBoxCommandList->isVisible());
    EXPECT_EQ(page->itemCount(), 3);
    savePicture(QStringLiteral("spot-view-measurement"));
}

} // namespace
