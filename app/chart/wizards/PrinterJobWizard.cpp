#include "chart/wizards/PrinterJobWizard.h"

#include "chart/definition/ChartCollection.h"
#include "chart/wizards/GChartWizard.h"
#include "jobs/Job.h"
#include "jobs/JobProperty.h"
#include "wizard/GBaseStep.h"
#include "wizard/WizardHost.h"
#include "wizard/WizardSteps.h"

namespace {

QString eitherValue(const Job* job, const QString& key, const QString& olderKey)
{
    QString value;
    if (job)
        job->getEitherValue(key, olderKey, value);
    return value;
}

} // namespace

PrinterJobWizard::PrinterJobWizard(QWidget* mainWindow, const QString& title, int jobKind, ListFactory makeList,
    TemplateLists::Kind templates, JobKeys keys)
    : JobListWizard(mainWindow, title, jobKind, QString(), true, std::move(makeList))
    , templates(templates)
    , keys(std::move(keys))
{
    useOwnTemplates();
    if (host())
        chartCollection = chartCollectionOrOwn(jobKind, ownCharts);
}

PrinterJobWizard::~PrinterJobWizard() = default;

void PrinterJobWizard::finishPages(quint16 jobListMask)
{
    if (GBaseStep* list = stepAt(0))
        list->modeMask = jobListMask;
    // The base built the job list; the pages after it need the finished wizard.
    createFollowingSteps();
    connect(host()->signalSource(), SIGNAL(instrumentConnectionEnd(bool)), this, SLOT(InstrumentConnectionEnd(bool)));
    steps->setSpeed(500);
}

void PrinterJobWizard::useOwnTemplates() const
{
    TemplateLists& lists = TemplateLists::instance();
    if (lists.standardTemplates.isEmpty() && lists.standardCategories.isEmpty())
        loadTemplateLists(lists);
    lists.selectedKind = templates;
}

void PrinterJobWizard::dispatchGEvent(GEvent event, QObject* watched)
{
    // The job list is the folders view's tab, so the first page hears of it.
    GChartWizard::dispatchToPages(this, event, watched);
}

void PrinterJobWizard::keyPressed(int key, bool released)
{
    GChartWizard::forwardKey(this, key, released);
}

bool PrinterJobWizard::compareJobs(Job* a, Job* b, bool strict)
{
    if (!Job::equalSettings(a, b, strict))
        return false;
    if (jobProperty(a, keys.referenceType) != jobProperty(b, keys.referenceType))
        return false;
    const QString reference = jobProperty(a, keys.referenceFile);
    if (!reference.isEmpty() && reference != jobProperty(b, keys.referenceFile))
        return false;
    if (jobProperty(a, keys.settingsFile) != jobProperty(b, keys.settingsFile))
        return false;
    return eitherValue(a, keys.reportTemplate, keys.reportType) == eitherValue(b, keys.reportTemplate, keys.reportType);
}

void PrinterJobWizard::buildStepList()
{
    JobListWizard::buildStepList();
    useOwnTemplates();
}

void PrinterJobWizard::InstrumentConnectionEnd(bool connected)
{
    GChartWizard::passConnectionChange(this, connected);
}
