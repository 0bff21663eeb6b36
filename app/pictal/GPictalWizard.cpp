#include "pictal/GPictalWizard.h"

#include "pictal/GStepFinalizePictal.h"
#include "pictal/GStepJobListPictal.h"
#include "pictal/GStepPictalChartDefinition.h"
#include "pictal/GStepPictalReportSettings.h"

#include "chart/ChartCollection.h"
#include "chart/GChartWizard.h"
#include "chart/GStepChartTemplates.h"
#include "chart/GStepInsertTarget.h"
#include "chart/GStepManualPositioning.h"
#include "chart/GStepMeasureTarget.h"
#include "foundation/Utils.h"
#include "jobs/ChartTemplate.h"
#include "jobs/Job.h"
#include "jobs/JobProperty.h"
#include "reports/GStepRptPQReport.h"
#include "wizard/GStepMeasurementSettings.h"
#include "wizard/WizardHost.h"
#include "wizard/WizardSteps.h"

namespace {

void usePictalTemplates()
{
    TemplateLists& lists = TemplateLists::instance();
    if (lists.standardTemplates.isEmpty() && lists.standardCategories.isEmpty())
        loadTemplateLists(lists);
    lists.selectedKind = TemplateLists::Pictal;
}

QString reportTemplateOf(const Job* job)
{
    QString value;
    if (job)
        job->getEitherValue(QStringLiteral("PQReportTemplate"), QStringLiteral("PQReportType"), value);
    return value;
}

} // namespace

GPictalWizard::GPictalWizard(QWidget* mainWindow)
    : JobListWizard(mainWindow, tr("Image Quality"), Utils::PictalKind, QString(), true,
          [](GBaseWizard* wizard) { return new GStepJobListPictal(wizard); })
{
    usePictalTemplates();
    if (!host())
        return;
    chartCollection = chartCollectionOfKind(Utils::PictalKind);
    if (!chartCollection) {
        ownCharts = std::make_unique<ChartCollection>(Utils::PictalKind);
        ownCharts->reload();
        chartCollection = ownCharts.get();
    }
    if (GBaseStep* list = stepAt(0))
        list->modeMask = JobListMask;
    // The base built the job list; the pages after it need the finished wizard.
    createFollowingSteps();
    connect(host()->signalSource(), SIGNAL(instrumentConnectionEnd(bool)), this, SLOT(InstrumentConnectionEnd(bool)));
    steps->setSpeed(500);
}

GPictalWizard::~GPictalWizard() = default;

void GPictalWizard::createFollowingSteps()
{
    if (!host())
        return;
    auto* templates = new GStepChartTemplates(this);
    templates->title = tr("Image Quality Templates");
    addStep(templates, TemplatesMask);
    addStep(new GStepPictalChartDefinition(this), ChartDefinitionMask);
    addStep(new GStepPictalReportSettings(this), ReportSettingsMask);
    addStep(new GStepMeasurementSettings(this), MeasurementSettingsMask);
    addStep(new GStepInsertTarget(this), InsertTargetMask);
    addStep(new GStepManualPositioning(this), ManualPositioningMask);
    addStep(new GStepMeasureTarget(this), MeasureTargetMask);
    addStep(new GStepFinalizePictal(this), FileSettingsMask);
    addStep(new GStepRptPQReport(false, this), PqReportMask);
    usePictalTemplates();
}

void GPictalWizard::dispatchGEvent(GEvent event, QObject* watched)
{
    // The job list is the folders view's tab, so the first page hears of it.
    GChartWizard::dispatchToPages(this, event, watched, QStringLiteral("class GStepJobListPictal"));
}

void GPictalWizard::keyPressed(int key, bool released)
{
    GChartWizard::forwardKey(this, key, released);
}

bool GPictalWizard::compareJobs(Job* a, Job* b, bool strict)
{
    if (!Job::equalSettings(a, b, strict))
        return false;
    if (jobProperty(a, QStringLiteral("PQReferenceType")) != jobProperty(b, QStringLiteral("PQReferenceType")))
        return false;
    const QString reference = jobProperty(a, QStringLiteral("PQReferenceFile"));
    if (!reference.isEmpty() && reference != jobProperty(b, QStringLiteral("PQReferenceFile")))
        return false;
    if (jobProperty(a, QStringLiteral("PQSettingsFile")) != jobProperty(b, QStringLiteral("PQSettingsFile")))
        return false;
    return reportTemplateOf(a) == reportTemplateOf(b);
}

void GPictalWizard::buildStepList()
{
    JobListWizard::buildStepList();
    usePictalTemplates();
}

void GPictalWizard::InstrumentConnectionEnd(bool connected)
{
    GChartWizard::passConnectionChange(this, connected);
}
