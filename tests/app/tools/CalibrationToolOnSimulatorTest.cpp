// The sensing-unit calibration opened from the tools page of the main window on the simulated pvq
// unit: its wizard takes the page area with the window's own navigation, runs chart, insertion and
// verification, and its end, by Next on the last page or by Home, brings back the tools page.
#include "../MainWindowOnSimulator.h"
#include "OpenToolsPage.h"
#include "../TestHome.h"
#include "CalibrationChartFixture.h"

#include "ui_GStepChartDefinition.h"
#include "ui_Step_TargetCalibration.h"

#include "chart/calibration/CalibrationToolWizard.h"
#include "chart/definition/GStepChartDefinition.h"
#include "chart/calibration/GStepTargetCalibration.h"
#include "chart/calibration/TargetCalibrationThread.h"
#include "foundation/Constants.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "jobs/Job.h"
#include "tools/ToolTile.h"
#include "tools/ToolsWizard.h"
#include "wizard/WizardSteps.h"

#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPointer>

namespace {

// Drives the calibration tool through the real main window against a simulator process and checks
// both the window and what the unit was asked. SetUp lays the chart, starts the simulator with a
// prepared verification answer, connects the window and opens the tools page; each test then
// clicks the tile and moves with the window's own buttons. Page changes take time, so tests wait
// with reach before looking at a page, and hold the wizard in a QPointer, which turns null when
// the tool ends. Prompts are answered automatically and collected, so a test can require that none
// appeared.
class CalibrationToolOnSimulator : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        // Stands in for the message boxes, which would otherwise wait for a user. The lambda
        // captures this, so TearDown has to remove it before the fixture goes away.
        PromptService::setAnswerer([this](const PromptService::Message& message) {
            prompts << message.text;
            return QMessageBox::Ok;
        });
        // A fatal failure from here on skips the test body, but TearDown still runs, possibly with
        // window still null, which reset accepts.
        ASSERT_TRUE(layCalibrationChart("SU Target"));
        sim = std::make_unique<tessora::test::SimulatorProcess>("qmx-pvq");
        ASSERT_TRUE(sim->Started());
        // With this answer the verification ends in "Sensing unit is calibrated.";
        // CalibrationToolShow differs in the last number alone and gets the verdict that
        // calibration is necessary.
        ASSERT_EQ(sim->Control("apcmp APCMP|TARGET FOUND|MARKERS 4|DEVIATION|1 2 3|6 6"), "ok");
        window = mainWindowOnSimulator(*sim);
        ASSERT_TRUE(mainWindowConnected(*window));
        tools = openToolsPage(*window);
        ASSERT_NE(tools, nullptr);
    }
    void TearDown() override
    {
        // The window goes first, while the answerer is still in place for a prompt raised during
        // closing and the simulator still runs.
        window.reset();
        PromptService::setAnswerer({});
    }

    // The tile as the user finds it in advanced mode.
    void clickCalibrationTile()
    {
        if (window->easyMode())
            window->ui.pushButtonAdvanced->click();
        for (ToolTile* tile : tools->allTiles())
            if (tile->toolTip() == "Calibrate Sensing Unit") {
                // isHidden reads the tile's own flag and doesn't depend on the window being on
                // screen. A failed assertion leaves just this helper, which is why callers wrap it
                // in ASSERT_NO_FATAL_FAILURE.
                ASSERT_FALSE(tile->isHidden());
                tile->click();
                return;
            }
        FAIL() << "no calibration tile";
    }
    CalibrationToolWizard* shownWizard() const
    {
        // Null when another page is current, so callers assert the result before using it.
        return qobject_cast<CalibrationToolWizard*>(window->ui.stackedWidget->currentWidget());
    }
    std::string where(const CalibrationToolWizard* wizard) const
    {
        // Shows the conditions that reach waits for, so a timeout tells which one was not met.
        return "page " + std::to_string(wizard->currentIndex) + " target " + std::to_string(wizard->targetIndex)
               + (wizard->stepBusy ? " busy" : "") + (window->ui.buttonNext->isEnabled() ? " next" : "") + " prompts "
               + prompts.join('|').toStdString();
    }
    QStringList breadcrumb() const
    {
        QStringList shown;
        const QListWidget* list = window->ui.listWidgetStepIcons;
        // The separators are list items too and appear in the result as "|". Hidden items are left
        // out, so a finished tool gives an empty list.
        for (int i = 0; i < list->count(); ++i)
            if (!list->item(i)->isHidden())
                shown << list->item(i)->text();
        return shown;
    }
    // The wizard's page on show once its slide has ended and navigation is free again.
    bool reach(CalibrationToolWizard* wizard, int index, int ms = 60000)
    {
        // currentIndex alone doesn't show that the move is complete. The wizard is read at each
        // poll and must outlive the wait; where the tool is expected to end, the tests poll the
        // QPointer instead.
        return waitFor([&] {
            return wizard->currentIndex == index && wizard->targetIndex == -1 && !wizard->stepBusy
                   && window->ui.buttonNext->isEnabled();
        }, ms);
    }
    bool backOnTheToolsPage() const
    {
        return window->ui.stackedWidget->currentWidget() == tools && tools->isActive()
               && tools->stepStack()->currentIndex() == 0 && window->ui.labelWizardName->text() == "Tools"
               && !tools->openTool(ToolKind::SensingUnitCalibration);
    }

    // Declared before window, so that even without TearDown the window would be destroyed first
    // and the simulator after it.
    std::unique_ptr<tessora::test::SimulatorProcess> sim;
    std::unique_ptr<Tessora> window;
    ToolsWizard* tools = nullptr;
    QStringList prompts;
};

TEST_F(CalibrationToolOnSimulator, APassVerifiesCalibratesGetsAFreshJobAndEndsOnTheToolsPage)
{
    // Starting and connecting may have left prompts; from here they count for the tile alone.
    prompts.clear();
    ASSERT_NO_FATAL_FAILURE(clickCalibrationTile());
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
    QPointer<CalibrationToolWizard> wizard = shownWizard();
    ASSERT_TRUE(wizard) << "the wizard is the main window's page, not a page of the tools page";
    EXPECT_NE(tools->openTool(ToolKind::SensingUnitCalibration), nullptr);
    EXPECT_EQ(tools->stepStack()->currentIndex(), 0);
    // The tools page keeps its single page: the tool is registered with it, as openTool shows, but
    // isn't put on its stack.
    EXPECT_EQ(tools->stepStack()->count(), 1);
    EXPECT_EQ(window->ui.labelWizardName->text(), Constants::CalibrationToolTitle);
    EXPECT_FALSE(window->ui.widgetStepProgress->isHidden());
    EXPECT_EQ(breadcrumb(), (QStringList{"Chart Definition", "|", "Insert Target", "|", "Target Calibration"}));
    EXPECT_FALSE(tools->allowsConnectionChange());
    EXPECT_TRUE(window->ui.buttonNext->isEnabled() && window->ui.buttonHome->isEnabled());

    // Chart, insertion, verification of the chosen calibration chart.
    window->ui.buttonNext->click();
    ASSERT_TRUE(reach(wizard, 1, 10000)) << where(wizard);
    EXPECT_FALSE(window->ui.buttonChartMeasurement->isEnabled()) << "the workflow buttons wait for the tool";
    sim->Control("clear");
    window->ui.buttonNext->click();
    // The longer limit leaves time for the verification, which runs on the way to the last page
    // becoming free.
    ASSERT_TRUE(reach(wizard, 2, 90000)) << where(wizard);
    auto* calibration = static_cast<GStepTargetCalibration*>(wizard->stepAt(2));
    ASSERT_TRUE(calibration->verifier);
    EXPECT_TRUE(calibration->verifier->isFinished());
    EXPECT_EQ(calibration->form()->lblCalibrationProcess->text(), "Sensing unit is calibrated.");
    // Calibrating stays possible even though the verdict doesn't ask for it.
    EXPECT_TRUE(calibration->form()->beginCalibration->isEnabled());

    // The base calibration from the tool's page; the unit answers after 0.3 s.
    ASSERT_EQ(sim->Control("csu 300 OK"), "ok");
    calibration->form()->beginCalibration->click();
    // Read straight after the click without a wait, so the click must return only once the unit
    // has answered.
    EXPECT_TRUE(calibration->form()->lblCalibrationProcess->text().startsWith("Successful."));
    EXPECT_TRUE(window->ui.buttonNext->isEnabled() && !wizard->stepBusy);
    int verifications = 0, calibrations = 0;
    for (const auto& entry : sim->Transcript()) {
        // Shorter entries are skipped before index 4 is read, the field that holds the command.
        if (entry.size() > 4 && entry[0] == "frame") {
            // The command carries the chart's size in millimetres, 180 x 120 as on the form. The
            // comparison adds 1 or 0.
            verifications += entry[4] == "&apcmp=180,120";
            calibrations += entry[4] == "&CSU=1,1";
        }
    }
    EXPECT_EQ(verifications, 1);
    EXPECT_EQ(calibrations, 1);

    // Previous leaves the last page, past the done insertion back to the chart: the tool's next
    // pass starts on a fresh default job.
    const Job* used = wizard->job;
    window->ui.buttonPrevious->click();
    ASSERT_TRUE(reach(wizard, 0, 10000)) << where(wizard);
    ASSERT_NE(wizard->job, nullptr);
    EXPECT_NE(wizard->job, used);
    // Both paths are cleaned so that a doubled or trailing slash makes no difference.
    EXPECT_EQ(QDir::cleanPath(wizard->job->folder), QDir::cleanPath(Utils::GetChartFolder() + "/Template"));
    EXPECT_TRUE(window->ui.buttonChartMeasurement->isEnabled());
    // The fresh job names no chart; the page keeps the chart on show, and its sizes, for the next pass.
    const auto* chartForm = static_cast<GStepChartDefinition*>(wizard->stepAt(0))->form();
    EXPECT_EQ(chartForm->comboBoxSelectChart->currentText(), "SU Target");
    EXPECT_EQ(chartForm->lineEditTargetSizeX->text(), "180");
    EXPECT_EQ(chartForm->lineEditTargetSizeY->text(), "120");
    // The second pass has to get past the chart page without a question, although its job is new.
    prompts.clear();

    window->ui.buttonNext->click();
    ASSERT_TRUE(reach(wizard, 1, 10000)) << where(wizard);
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
    window->ui.buttonNext->click();
    ASSERT_TRUE(reach(wizard, 2, 90000)) << where(wizard);
    // Next on the last page ends the tool.
    window->ui.buttonNext->click();
    // The wizard may be deleted some time after the click, so the test waits for the pointer to
    // become null.
    ASSERT_TRUE(waitFor([&] { return wizard.isNull(); }, 10000));
    EXPECT_TRUE(backOnTheToolsPage());
    EXPECT_TRUE(window->ui.widgetStepProgress->isHidden());
    EXPECT_TRUE(breadcrumb().isEmpty()) << breadcrumb().join(' ').toStdString();
    EXPECT_TRUE(tools->allowsConnectionChange());
    for (QPushButton* button : {window->ui.buttonChartMeasurement, window->ui.buttonSpotMeasurement,
                                window->ui.buttonTools, window->ui.buttonSettings})
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
}

TEST_F(CalibrationToolOnSimulator, PreviousKeepsTheChosenChartAndNextGoesOnAgain)
{
    ASSERT_NO_FATAL_FAILURE(clickCalibrationTile());
    QPointer<CalibrationToolWizard> wizard = shownWizard();
    ASSERT_TRUE(wizard);
    auto* chart = static_cast<GStepChartDefinition*>(wizard->stepAt(0));
    const QString chosen = chart->form()->comboBoxSelectChart->currentText();
    const QString sizeX = chart->form()->lineEditTargetSizeX->text();
    // Had the page started on "<Custom>", falling back to it later would look like a kept choice.
    ASSERT_NE(chosen, "<Custom>");
    window->ui.buttonNext->click();
    ASSERT_TRUE(reach(wizard, 1, 10000)) << where(wizard);
    window->ui.buttonPrevious->click();
    ASSERT_TRUE(reach(wizard, 0, 10000)) << where(wizard);
    EXPECT_EQ(chart->form()->comboBoxSelectChart->currentText(), chosen);
    EXPECT_EQ(chart->form()->lineEditTargetSizeX->text(), sizeX);
    // A picture for viewing; the test doesn't depend on it being saved.
    window->grab().save(QStringLiteral(TESSORA_BINARY_DIR "/tests/app/tools/calibration-chart-after-previous.png"));
    prompts.clear();
    // Going on without a prompt shows that the chart page still accepts its contents after the
    // return.
    window->ui.buttonNext->click();
    EXPECT_TRUE(reach(wizard, 1, 10000)) << where(wizard);
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
}

TEST_F(CalibrationToolOnSimulator, HomeAndTheWorkflowButtonsCloseTheTool)
{
    ASSERT_NO_FATAL_FAILURE(clickCalibrationTile());
    QPointer<CalibrationToolWizard> wizard = shownWizard();
    ASSERT_TRUE(wizard);
    window->ui.buttonNext->click();
    ASSERT_TRUE(reach(wizard, 1, 10000)) << where(wizard);
    // Pressed in the middle of the run, on the insertion page, and not at the tool's end.
    window->ui.buttonHome->click();
    ASSERT_TRUE(waitFor([&] { return wizard.isNull(); }, 10000));
    EXPECT_TRUE(backOnTheToolsPage());
    EXPECT_TRUE(window->ui.buttonChartMeasurement->isEnabled());

    // Opened again it starts on its first page; the chart workflow's button leaves it as well.
    ASSERT_NO_FATAL_FAILURE(clickCalibrationTile());
    wizard = shownWizard();
    ASSERT_TRUE(wizard);
    EXPECT_EQ(wizard->currentIndex, 0);
    // The signal is emitted directly, and the next line expects the wizard to be gone when it
    // returns; Home, in contrast, is given time.
    emit window->ui.buttonChartMeasurement->pressed();
    EXPECT_TRUE(wizard.isNull());
    EXPECT_EQ(tools->openTool(ToolKind::SensingUnitCalibration), nullptr);
    // The chart workflow takes the page area here, not the tools page as after Home.
    EXPECT_EQ(window->ui.stackedWidget->currentWidget(), window->page(Constants::ChartWizardKey));
}

} // namespace
