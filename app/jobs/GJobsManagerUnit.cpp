// The jobs manager and the handheld unit: listings, marks and transfers.
#include "jobs/GJobsManager.h"

void GJobsManager::afterJobLoaded(Job*)
{
}

void GJobsManager::afterJobDuplicated(Job*)
{
}

void GJobsManager::JobHashChanged(QString)
{
}

void GJobsManager::JobNameWasChanged(QString, QString)
{
}
