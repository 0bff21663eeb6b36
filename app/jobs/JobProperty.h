// A job's text property as the workflow pages read it: empty when the job or the key is missing.
#pragma once

#include "jobs/Job.h"

#include <QString>

inline QString jobProperty(const Job* job, const QString& name)
{
    QString value;
    if (job)
        job->getValue(name, value);
    return value;
}
