// A pointer to a job that some other owner holds (a jobs manager), which outlives that job: when
// the job is deleted, as a reload of its folder deletes every job of it, the holder keeps a copy of
// the job as it was and points at that.
#pragma once

#include <QMetaObject>

#include <memory>

class Job;

class HeldJob {
public:
    HeldJob();
    HeldJob(Job* job);
    HeldJob(const HeldJob&) = delete;
    HeldJob& operator=(const HeldJob&) = delete;
    ~HeldJob();

    HeldJob& operator=(Job* job);

    Job* get() const { return job; }
    operator Job*() const { return job; }
    Job* operator->() const { return job; }

private:
    void keepCopyOf(const Job& leaving);

    Job* job = nullptr;
    std::unique_ptr<Job> kept;
    QMetaObject::Connection watch;
};
