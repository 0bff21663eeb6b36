// What a job button and the job grid ask of the page that owns them (the job-list step): the jobs
// manager it shows, its selection, its command-line state, a refresh after a job changed, and the
// job editor, which lives with the wizards above this layer.
#pragma once

class GJobsManager;
class Job;

class JobButtonOwner {
public:
    virtual ~JobButtonOwner() = default;

    virtual GJobsManager* stepJobsManager() const = 0;
    virtual void JobListItemChanged(Job* job) = 0;
    virtual void JobListItemDoubleClick(Job*) {}
    // Recounts the jobs and measurements that are new on the handheld unit.
    virtual void updateNewOnDeviceInfo() = 0;
    // Lets the user edit `copy` (a copy of a job of `manager`); true when the edit was accepted.
    virtual bool editJob(Job* copy, GJobsManager* manager) = 0;

    // The job the page has selected (null: a new job), and forgetting it when it goes away.
    virtual Job* selectedJob() { return nullptr; }
    virtual void clearSelectedJob() {}
    // Whether the page's wizard runs a job given on the command line: then every newly shown
    // job is selected and the empty area never selects New Job.
    virtual bool wizardCommandLineRun() const { return false; }
    // Whether the page's wizard is sliding to another page right now.
    virtual bool pageChangeUnderWay() const { return false; }
};
