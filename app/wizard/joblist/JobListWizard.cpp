#include "wizard/JobListWizard.h"

#include "wizard/GNoxFoldersView.h"
#include "wizard/GStepJobList.h"
#include "wizard/WizardSteps.h"

#include "foundation/RecordText.h"
#include "foundation/Utils.h"
#include "jobs/GNoxFoldersManagerBase.h"

JobListWizard::JobListWizard(QWidget* mainWindow, const QString& title, int kind, const QString& folder, bool foldersView,
    ListFactory makeList)
    : GBaseWizard(mainWindow, title)
    , inFoldersView(foldersView)
    , listFactory(std::move(makeList))
{
    jobKind = kind;
    ownFolder = folder.isEmpty() ? Utils::GetTemplateFolder(kind) : folder;
    // The kind names the folders manager the list binds to; the folder itself is read only when
    // the wizard's own list is the one shown.
    manager.kind = kind;
    if (steps)
        createSteps(false);
}

JobListWizard::~JobListWizard()
{
    deleteAllPages();
    delete steps;
    steps = nullptr;
}

GJobsMeasurementsManager& JobListWizard::ownJobs()
{
    if (!ownJobsRead) {
        ownJobsRead = true;
        manager.setFolder(jobKind, ownFolder, true);
    }
    return manager;
}

GStepJobList* JobListWizard::createJobListStep()
{
    return listFactory ? listFactory(this) : new GStepJobList(this);
}

GStepJobList* JobListWizard::jobList() const
{
    GBaseStep* first = stepAt(0);
    return dynamic_cast<GStepJobList*>(first ? first->activeStep() : nullptr);
}

void JobListWizard::createSteps(bool keepFirst)
{
    if (!keepFirst && inFoldersView) {
        auto* view = new GNoxFoldersView(this);
        addStep(view, AllModes);
        // Until the kind's folders manager is registered the view shows the wizard's local jobs
        // alone; a registered one brings its own local jobs and the unit mirrors. The list is filled
        // once, from whichever holds its jobs.
        GNoxFoldersManagerBase* folders = GNoxFoldersManagerBase::lookup(manager.noxFoldersManagerName());
        if (folders) {
            folders->reset();
            folders->init(jobKind);
        }
        if (!folders || !folders->jobsManager(GNoxFoldersManagerBase::localTabName()))
            view->localJobList()->setJobsManager(&ownJobs());
        if (folders)
            view->setFoldersManager(folders);
    } else if (!keepFirst) {
        GStepJobList* list = listFactory ? listFactory(this) : new GStepJobList(this);
        addStep(list, AllModes);
        list->setJobsManager(&ownJobs());
    }
    createFollowingSteps();
}

GJobsMeasurementsManager& JobListWizard::jobsManager()
{
    const auto* view = dynamic_cast<GNoxFoldersView*>(stepAt(0));
    const GStepJobList* local = view ? view->localJobList() : nullptr;
    GJobsMeasurementsManager* shown = local ? local->measurementsManager() : nullptr;
    return shown ? *shown : ownJobs();
}

bool JobListWizard::takeCommandLineJob(const CommandLineJob& given)
{
    // The job goes where the list looks: with a folders manager bound, its local jobs. The list
    // holds that job alone, so the wizard's own folder need not be read first.
    ownJobsRead = true;
    GJobsMeasurementsManager& manager = jobsManager();
    // No folder: the list holds the given job alone, and nothing of the kind's job folder.
    manager.setFolder(jobKind, QString(), true);
    manager.commandLineRun = true;
    manager.givenMeasurement = !given.givenMeasurement.isEmpty();
    manager.givenMeasurementFile = given.measurementFile;
    manager.givenMeasurementOpen = given.measurement;
    if (!manager.loadJobFrom(given.file, given.bytes))
        return false;
    if (manager.givenMeasurement) {
        Job* job = manager.jobs.first();
        // The exports of the evaluated measurement go beside it, as text.
        if (!job->target || !Utils::WriteRecordText(job->target->Output_File_Name, given.givenMeasurement))
            return false;
        Utils::WriteRecordText(job->target->Output_File_Name_Ext, QStringLiteral("txt"));
    }
    // After the job: choosing the job in the list shows the kind's own measurements, and the
    // given folder's list must be the one that stays.
    manager.scanListFolder(given.listFolder);
    return true;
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
