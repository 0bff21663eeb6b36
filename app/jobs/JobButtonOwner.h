// What a job button asks of the page that owns it (the job-list step): the jobs manager it shows,
// a refresh after a job changed, and the job editor, which lives with the wizards above this layer.
#pragma once

class GJobsManager;
class Job;

class JobButtonOwner {
public:
    virtual ~JobButtonOwner() = default;

    virtual GJobsManager* stepJobsManager() const = 0;
    virtual void JobListItemChanged(Job* job) = 0;
    // Recounts the jobs and measurements that are new on the handheld unit.
    virtual void updateNewOnDeviceInfo() = 0;
    // Lets the user edit `copy` (a copy of a job of `manager`); true when the edit was accepted.
    virtual bool editJob(Job* copy, GJobsManager* manager) = 0;
};
