/*
 * Forwards the wizard's page calls to the job-list step of the current tab and passes that step's
 * outcome back. activeStep picks the target and falls back to the local list, so a call has a
 * receiver even when no tab is current. The wizard reads the result flags from this page, which is
 * why takeOutcome copies them after both leave calls.
 */
#include "wizard/GNoxFoldersView.h"

#include "wizard/GBaseWizard.h"
#include "wizard/GStepJobList.h"

#include "jobs/GNoxFoldersManagerBase.h"

#include <QTabWidget>
#include <QVBoxLayout>

GNoxFoldersView::GNoxFoldersView(GBaseWizard* wizard, GStepJobList* localList)
    : GBaseStep(tr("Jobs List"), wizard)
    , jobKind(wizard ? wizard->jobKind : 0)
    , tabs(new QTabWidget(this))
    , local(localList ? localList : new GStepJobList(wizard))
{
    tabs->setObjectName(QStringLiteral("noxFoldersTabs"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs);
    // addTab gives the list a parent inside the tab widget, so it is deleted along with the page.
    tabs->addTab(local, tr("Local (Zudiruv QMX, Pivra)"));
}

void GNoxFoldersView::setFoldersManager(GNoxFoldersManagerBase* manager)
{
    folders = manager;
}

GBaseStep* GNoxFoldersView::activeStep()
{
    auto* step = dynamic_cast<GBaseStep*>(tabs->currentWidget());
    return step ? step : local;
}

void GNoxFoldersView::resizeListColumns()
{
    if (auto* list = dynamic_cast<GStepJobList*>(activeStep())) {
        list->resizeMeasurementColumns(true);
        list->resizeToleranceColumns(true);
        list->resizeSpotLibraryColumns(true);
    }
}

void GNoxFoldersView::updateLocalTab(bool easy, bool unitConnected)
{
    const int at = tabs->indexOf(local);
    if (easy && unitConnected && !unitTabs.isEmpty()) {
        // removeTab only takes the page out of the bar; the list lives on and can be inserted
        // again at 0.
        if (at >= 0)
            tabs->removeTab(at);
    } else if (at < 0) {
        tabs->insertTab(0, local, tr("Local (Zudiruv QMX, Pivra)"));
    }
}

bool GNoxFoldersView::deleteNoxFolderTab(int index)
{
    // The pointer clears itself when the manager is deleted, so a missing manager counts as no
    // connected unit.
    if (folders && !folders->serialNumber.isEmpty())
        return false;
    QWidget* page = tabs->widget(index);
    if (!page || page == local)
        return false;
    // Mirror tabs come with the folders manager's mirrors; until then there is none to delete.
    for (auto it = unitTabs.begin(); it != unitTabs.end(); ++it) {
        if (it.value() == page) {
            tabs->removeTab(index);
            delete page;
            // Erasing invalidates the iterator, so the method returns before the loop could
            // advance it.
            unitTabs.erase(it);
            return true;
        }
    }
    return false;
}

void GNoxFoldersView::takeOutcome(const GBaseStep* step)
{
    accepted = step->accepted;
    leaveDeclined = step->leaveDeclined;
    inputError = step->inputError;
}

void GNoxFoldersView::onGEvent(GEvent* event, QObject* watched)
{
    activeStep()->onGEvent(event, watched);
}

void GNoxFoldersView::enterStep()
{
    activeStep()->enterStep();
}

void GNoxFoldersView::leaveStep()
{
    // Fetched once, so the outcome comes from the step that was left even if the call changes the
    // current tab.
    GBaseStep* step = activeStep();
    step->leaveStep();
    takeOutcome(step);
}

void GNoxFoldersView::afterLeaveStep()
{
    GBaseStep* step = activeStep();
    step->afterLeaveStep();
    takeOutcome(step);
}

void GNoxFoldersView::loadFromTemplate()
{
    activeStep()->loadFromTemplate();
}

void GNoxFoldersView::instrumentConnectionChanged(bool connected)
{
    activeStep()->instrumentConnectionChanged(connected);
}

void GNoxFoldersView::spectralUnitDetached()
{
    activeStep()->spectralUnitDetached();
}

void GNoxFoldersView::cancelStep()
{
    activeStep()->cancelStep();
}

void GNoxFoldersView::runOneClick()
{
    activeStep()->runOneClick();
}

void GNoxFoldersView::enableNavigation()
{
    activeStep()->enableNavigation();
}

GJobsManager* GNoxFoldersView::stepJobsManager() const
{
    // Repeats the choice of activeStep, which is not const and cannot be called here.
    auto* step = dynamic_cast<GBaseStep*>(tabs->currentWidget());
    return (step ? step : local)->stepJobsManager();
}
