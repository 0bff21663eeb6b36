/*
 * Runs a wizard whose page 0 is the job list, fed by a jobs manager the wizard itself holds. The
 * constructor sets the manager's folder before it makes the list; later rebuilds keep that page
 * and add the following ones. Events go to the current page's active step, key presses to the list
 * while it is shown.
 */
#include "wizard/JobListWizard.h"

#include "wizard/GStepJobList.h"
#include "wizard/WizardSteps.h"

#include "foundation/Utils.h"

JobListWizard::JobListWizard(QWidget* mainWindow, const QString& title, int kind, const QString& folder)
    : GBaseWizard(mainWindow, title)
{
    jobKind = kind;
    manager.setFolder(kind, folder.isEmpty() ? Utils::GetTemplateFolder(kind) : folder, true);
    if (steps)
        createSteps(false);
}

JobListWizard::~JobListWizard()
{
    // The stacked pages go while the manager they were given still exists; the null then keeps the
    // base destructor away from the deleted stack.
    delete steps;
    steps = nullptr;
}

GStepJobList* JobListWizard::jobList() const
{
    return dynamic_cast<GStepJobList*>(stepAt(0));
}

void JobListWizard::createSteps(bool keepFirst)
{
    if (!keepFirst) {
        auto* list = new GStepJobList(this);
        addStep(list, AllModes);
        list->setJobsManager(&manager);
    }
    createFollowingSteps();
}

void JobListWizard::dispatchGEvent(GEvent event, QObject* watched)
{
    if (GBaseStep* current = stepAt(currentIndex))
        current->activeStep()->onGEvent(&event, watched);
}

void JobListWizard::keyPressed(int key, bool released)
{
    if (released || currentIndex != 0)
        return;
    if (GStepJobList* list = jobList())
        list->processKey(key);
}
