// The main window's workflow column: which page is on show, how a page is left, keys and mouse
// events for the page on show.
#include "mainwindow/Tessora.h"

#include "foundation/Constants.h"
#include "foundation/GEvent.h"
#include "foundation/Logs.h"
#include "foundation/Utils.h"
#include "foundation/WorkflowPage.h"
#include "mainwindow/InstrumentConnection.h"
#include "mainwindow/WorkflowPages.h"
#include "wizard/GBaseWizard.h"
#include "wizard/GNoxFoldersView.h"

#include <QApplication>
#include <QTimer>

// Stops at the first active wizard, as pages are left before another is shown. Null means that a
// tool page, or nothing, is on show.
WorkflowPage* Tessora::activeWizard() const
{
    for (WorkflowPage* wizard : wizards_)
        if (wizard->isActive())
            return wizard;
    return nullptr;
}

WorkflowPage* Tessora::activeToolPage() const
{
    for (WorkflowPage* tool : toolPages_)
        if (tool->isActive())
            return tool;
    return nullptr;
}

// Looks up only pages already built, so null can also mean the page has not been opened yet;
// pageFor is the call that builds. CloseZudiruvnoxTab relies on this to skip unopened views.
WorkflowPage* Tessora::page(const QString& key) const
{
    if (WorkflowPage* wizard = wizards_.value(key))
        return wizard;
    return toolPages_.value(key);
}

// Builds a page on first use and hands back the same object afterwards. When the factory makes
// none, nothing is stored, so the next call tries again.
WorkflowPage* Tessora::pageFor(const QString& key)
{
    if (WorkflowPage* built = page(key))
        return built;
    WorkflowPage* made = createWorkflowPage(key, this);
    if (!made)
        return nullptr;
    (toolPageKeys().contains(key) ? toolPages_ : wizards_).insert(key, made);
    // The page must join the stack here, because showPage calls setCurrentWidget, which needs a
    // widget the stack already holds.
    ui.stackedWidget->addWidget(made);
    connectUnitTabs(made);
    return made;
}

// False means the page on show refused, and the callers here then only restore the buttons. While
// closing, a wizard that agrees stays active, so activeWizard() still finds it afterwards.
bool Tessora::leaveCurrentPage(bool closing)
{
    if (WorkflowPage* wizard = activeWizard()) {
        if (!wizard->leavePage(closing))
            return false;
        if (!closing)
            wizard->setActive(false);
    }
    if (WorkflowPage* tool = activeToolPage()) {
        if (!tool->leavePage(closing))
            return false;
        tool->setActive(false);
    }
    return true;
}

// Expects leaveCurrentPage(false) to have succeeded, as it does not deactivate the previous page
// itself.
void Tessora::showPage(WorkflowPage* page, const QString& key)
{
    page->enterPage();
    page->setActive(true);
    if (auto* wizard = qobject_cast<GBaseWizard*>(page))
        if (auto* folders = dynamic_cast<GNoxFoldersView*>(wizard->stepAt(0)))
            folders->resizeListColumns();
    ui.stackedWidget->setCurrentWidget(page);
    writeMeasurementLog(key, false);
}

// A refused leave keeps the buttons as they were. The press that asked may still toggle its button
// on release, so the earlier state is put back once the press is over.
void Tessora::keepCheckedButtons()
{
    // The two invisible buttons stand for no workflow and no tool, the fallback when no visible
    // button is checked.
    QAbstractButton* workflow = ui.button_Invisible;
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{ui.buttonChartMeasurement, ui.buttonVeltane,
                                                                      ui.buttonQualify, ui.buttonSpotMeasurement,
                                                                      ui.buttonImageQuality})
        if (b->isChecked())
            workflow = b;
    QAbstractButton* tool = ui.button_Invisible2;
    if (ui.buttonTools->isChecked())
        tool = ui.buttonTools;
    else if (ui.buttonSettings->isChecked())
        tool = ui.buttonSettings;
    // The buttons are chosen now, before the release can change what is checked. The zero timer
    // sets them once control is back in the event loop, and not at all if the window is gone by
    // then.
    QTimer::singleShot(0, this, [workflow, tool] {
        workflow->setChecked(true);
        tool->setChecked(true);
    });
}

void Tessora::openWorkflow(QPushButton* button, int kind, const QString& key)
{
    // The handlers run on pressed, before Qt toggles the button on release, so a checked button
    // here means its workflow was already chosen.
    if (button->isChecked())
        return;
    if (!leaveCurrentPage(false)) {
        keepCheckedButtons();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    currentJobKind_ = kind;
    button->setChecked(true);
    ui.button_Invisible2->setChecked(true);
    if (WorkflowPage* wizard = pageFor(key))
        showPage(wizard, key);
    QApplication::restoreOverrideCursor();
    // The refreshes work on activeWizard(), so they must follow showPage; with no page built they
    // do nothing. Qualify skips updateUnitTabButtons, as its kind is not among those
    // hasUnitTabButtons accepts.
    if (kind == Utils::QualifyKind) {
        updateUnitTabsClosable();
        refreshJobListTabs(easyMode_);
        return;
    }
    refreshJobListTabs(easyMode_);
    updateUnitTabsClosable();
    updateUnitTabButtons();
}

void Tessora::spotTypeJobSelected()
{
    openWorkflow(ui.buttonSpotMeasurement, 2, Constants::SpotWizardKey);
}

void Tessora::pictalTypeJobSelected()
{
    openWorkflow(ui.buttonImageQuality, 7, Constants::PictalWizardKey);
}

void Tessora::chartTypeJobSelected()
{
    openWorkflow(ui.buttonChartMeasurement, 3, Constants::ChartWizardKey);
}

void Tessora::qualifyTypeJobSelected()
{
    openWorkflow(ui.buttonQualify, 5, Constants::QualifyWizardKey);
}

void Tessora::controlTypeJobSelected()
{
    openWorkflow(ui.buttonVeltane, 4, Constants::VltWizardKey);
}

// Counterpart of the checks in openWorkflow: job kind 0 and the invisible workflow button record
// that a tool page, not a workflow, is chosen.
void Tessora::checkToolButton(QPushButton* checked)
{
    currentJobKind_ = 0;
    ui.button_Invisible->setChecked(true);
    checked->setChecked(true);
}

// Does not leave the current page; the caller must have done that, as toolsSelected does.
void Tessora::showToolsPage()
{
    checkToolButton(ui.buttonTools);
    if (WorkflowPage* tools = pageFor(Constants::ToolsWizardKey))
        showPage(tools, Constants::ToolsWizardKey);
}

void Tessora::toolsSelected()
{
    // There is no isChecked test as in openWorkflow, so pressing Tools while its page is on show
    // leaves the page and enters it again.
    if (!leaveCurrentPage(false)) {
        keepCheckedButtons();
        return;
    }
    showToolsPage();
    for (QAction* action : {ui.actionEnable_device_debugging, ui.actionDisable_Device_Debugging,
                            ui.actionDownload_logfiles, ui.actionDelete_Logfiles})
        action->setEnabled(true);
    ui.buttonOneClick->setEnabled(true);
}

void Tessora::settingsSelected()
{
    if (!leaveCurrentPage(false)) {
        keepCheckedButtons();
        return;
    }
    checkToolButton(ui.buttonSettings);
    if (WorkflowPage* settings = pageFor(Constants::SettingsWizardKey))
        showPage(settings, Constants::SettingsWizardKey);
    for (QAction* action : {ui.actionEnable_device_debugging, ui.actionDisable_Device_Debugging,
                            ui.actionDownload_logfiles, ui.actionDelete_Logfiles})
        action->setEnabled(true);
    ui.buttonOneClick->setEnabled(true);
}

void Tessora::advancedModeSelected()
{
    // A checked button gives easyMode_ false. Only the wizard on show is refreshed here; the
    // others catch up when openWorkflow passes easyMode_ to refreshJobListTabs.
    easyMode_ = !ui.pushButtonAdvanced->isChecked();
    refreshJobListTabs(easyMode_);
    emit advancedModeSelected(easyMode_);
}

void Tessora::setWizardButtonsEnabled(bool enable)
{
    if (!enable) {
        // No workflow is opened while a run goes on; the service's sign-in is one too.
        for (QWidget* w : std::initializer_list<QWidget*>{ui.buttonChartMeasurement, ui.buttonVeltane,
                                                          ui.buttonSpotMeasurement, ui.buttonImageQuality,
                                                          ui.buttonQualify, ui.buttonTools, ui.buttonSettings,
                                                          ui.pushButtonAdvanced})
            w->setEnabled(false);
        return;
    }
    // Without a connection this is false, so the workflow buttons all come on. When it is true,
    // Spot and Qualify are the workflows that remain.
    const bool spectralUnitAlone = currentInstrumentConnection && currentInstrumentConnection->vqSpectralUnit;
    for (QPushButton* b : {ui.buttonChartMeasurement, ui.buttonVeltane, ui.buttonImageQuality})
        b->setEnabled(!spectralUnitAlone);
    for (QWidget* w : std::initializer_list<QWidget*>{ui.buttonSpotMeasurement, ui.buttonQualify, ui.buttonTools,
                                                      ui.buttonSettings, ui.pushButtonAdvanced})
        w->setEnabled(true);
}

void Tessora::setAccessibleWizards(bool wizardEnabled)
{
    for (QPushButton* b : {ui.buttonChartMeasurement, ui.buttonVeltane, ui.buttonQualify, ui.buttonImageQuality})
        b->setEnabled(wizardEnabled);
    ui.buttonSpotMeasurement->setEnabled(true);
    // Spot is the one workflow left enabled, so the window moves there. This goes through
    // openWorkflow: nothing happens if Spot is already checked, and the page on show can refuse.
    if (!wizardEnabled)
        spotTypeJobSelected();
}

void Tessora::StackedWidgetCurrentChanged(int index)
{
    // The cast gives null for index -1, which an emptied stack reports, and for a widget that is
    // no WorkflowPage; the header then stays as it was.
    auto* shown = qobject_cast<WorkflowPage*>(ui.stackedWidget->widget(index));
    if (!shown)
        return;
    ui.widgetStepProgress->setVisible(shown->showsStepRow());
    ui.labelWizardName->setText(shown->title());
}

// A tool page gets the key only when no wizard is active, whereas applicationEvent passes mouse
// events to wizards alone.
void Tessora::arrowKeysPressEvent(QObject* obj, int key, bool isKeyRelease)
{
    if (WorkflowPage* wizard = activeWizard())
        wizard->keyPressed(obj, key, isKeyRelease);
    else if (WorkflowPage* tool = activeToolPage())
        tool->keyPressed(obj, key, isKeyRelease);
}

void Tessora::applicationEvent(QObject* obj, QEvent::Type type)
{
    if (WorkflowPage* wizard = activeWizard())
        wizard->mouseEvent(obj, type);
}

void Tessora::onMenuQuit()
{
    close();
}

// To be called once: the connections are not unique, so a second call would run each handler twice
// per press.
void Tessora::connectWorkflowButtons()
{
    connect(ui.buttonChartMeasurement, &QPushButton::pressed, this, &Tessora::chartTypeJobSelected);
    connect(ui.buttonVeltane, &QPushButton::pressed, this, &Tessora::controlTypeJobSelected);
    connect(ui.buttonQualify, &QPushButton::pressed, this, &Tessora::qualifyTypeJobSelected);
    connect(ui.buttonSpotMeasurement, &QPushButton::pressed, this, &Tessora::spotTypeJobSelected);
    connect(ui.buttonImageQuality, &QPushButton::pressed, this, &Tessora::pictalTypeJobSelected);
    connect(ui.buttonTools, &QPushButton::pressed, this, &Tessora::toolsSelected);
    connect(ui.buttonSettings, &QPushButton::pressed, this, &Tessora::settingsSelected);
}
