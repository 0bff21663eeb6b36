/*
 * Follows a job through its aboutToBeDeleted signal and swaps in an owned copy while the leaving
 * job is still intact.
 */
#include "jobs/HeldJob.h"

#include "jobs/Job.h"

HeldJob::HeldJob() = default;

HeldJob::HeldJob(Job* held)
{
    *this = held;
}

HeldJob::~HeldJob()
{
    // The connected lambda captures this, so a later signal would reach a destroyed holder.
    QObject::disconnect(watch);
}

HeldJob& HeldJob::operator=(Job* other)
{
    if (other == job)
        return *this;
    QObject::disconnect(watch);
    std::unique_ptr<Job> previousCopy = std::move(kept);
    job = other;
    if (job && job == previousCopy.get())
        kept = std::move(previousCopy);
    else if (job)
        watch = QObject::connect(job, &Job::aboutToBeDeleted, [this](const Job* leaving) { keepCopyOf(*leaving); });
    return *this;
}

void HeldJob::keepCopyOf(const Job& leaving)
{
    QObject::disconnect(watch);
    kept = std::make_unique<Job>(leaving);
    job = kept.get();
}
