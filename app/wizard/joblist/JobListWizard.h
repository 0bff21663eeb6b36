// A workflow wizard whose page is the job list of its kind's job folder. The workflows whose own
// wizards are not part of this build show and manage their jobs through it; subclasses add the
// pages that follow the list.
#pragma once

#include "wizard/GBaseWizard.h"

#include "jobs/GJobsMeasurementsManager.h"

#include <functional>

class GStepJobList;

class JobListWizard : public GBaseWizard {
    Q_OBJECT

public:
    // Binds the list to `folder` (the kind's job folder when empty). With `foldersView` the list is the
    // local tab of a folders view (GNoxFoldersView) over the kind's folders manager.
    // `makeList` builds the kind's own job-list step (a plain GStepJobList when empty).
    using ListFactory = std::function<GStepJobList*(GBaseWizard* wizard)>;
    JobListWizard(QWidget* mainWindow, const QString& title, int kind, const QString& folder = QString(),
        bool foldersView = false, ListFactory makeList = {});
    // The pages go before the manager they show: the list stores its layouts on the way out.
    ~JobListWizard() override;

    GStepJobList* jobList() const;
    // The local jobs: the wizard's own, or in a folders view bound to the kind's folders manager,
    // that manager's local jobs.
    GJobsMeasurementsManager& jobsManager();

    bool takeCommandLineJob(const CommandLineJob& given) override;
    void dispatchGEvent(GEvent event, QObject* watched) override;
    void keyPressed(int key, bool released) override;
    // The kind's job-list step for the local tab and each unit tab of the folders view.
    GStepJobList* createJobListStep();

protected:
    void createSteps(bool keepFirst) override;
    // The pages after the list; none here.
    virtual void createFollowingSteps() {}

private:
    // The wizard's own jobs, read from its folder when first needed: a folders view bound to the
    // kind's folders manager shows that manager's local jobs, and the folder is read there alone.
    GJobsMeasurementsManager& ownJobs();

    GJobsMeasurementsManager manager;
    QString ownFolder;
    bool ownJobsRead = false;
    bool inFoldersView;
    ListFactory listFactory;
};
