#include "vlt/GVLTWizard.h"

#include "vlt/GStepFinalizeVLT.h"
#include "vlt/GStepJobListVLT.h"
#include "jobs/JobProperty.h"
#include "vlt/GStepToleranceSetsVLT.h"
#include "vlt/GStepVLTChartDefinition.h"

#include "chart/ChartCollection.h"
#include "chart/GChartWizard.h"
#include "chart/GStepChartTemplates.h"
#include "chart/GStepInsertTarget.h"
#include "chart/GStepManualPositioning.h"
#include "chart/GStepMeasureTarget.h"
#include "chart/GStepRecognizeTarget.h"
#include "foundation/Utils.h"
#include "jobs/ChartTemplate.h"
#include "jobs/Job.h"
#include "reports/GStepRptQCReport.h"
#include "wizard/GStepMeasurementSettings.h"
#include "wizard/WizardHost.h"
#include "wizard/WizardSteps.h"

namespace {

void useVltTemplates()
{
    TemplateLists& lists = TemplateLists::instance();
    if (lists.standardTemplates.isEmpty() && lists.standardCategories.isEmpty())
        loadTemplateLists(lists);
    lists.selectedKind = TemplateLists::Vlt;
}

QString reportTemplateOf(const Job* job)
{
    QString value;
    job->getEitherValue(QStringLiteral("VLTReportTemplate"), QStringLiteral("VLTReportType"), value);
    return value;
}

} // namespace

GVLTWizard::GVLTWizard(QWidget* mainWindow)
    : JobListWizard(mainWindow, tr("Veltane"), Utils::VltKind, QString(), true,
          [](GBaseWizard* wizard) { return new GStepJobListVLT(wizard); })
{
    useVltTemplates();
    if (!host())
        return;
    chartCollection = chartCollectionOrOwn(Utils::VltKind, ownCharts);
    if (GBaseStep* list = stepAt(0))
        list->modeMask = JobListMask;
    // The base built the job list; the pages after it need the finished wizard.
    createFollowingSteps();
    connect(host()->signalSource(), SIGNAL(instrumentConnectionEnd(bool)), this, SLOT(InstrumentConnectionEnd(bool)));
    steps->setSpeed(500);
}

GVLTWizard::~GVLTWizard() = default;

void GVLTWizard::createFollowingSteps()
{
    if (!host())
        return;
    const bool commandLine = host()->commandLineRun();
    auto* templates = new GStepChartTemplates(this);
    templates->title = tr("VLT Templates");
    addStep(templates, TemplatesMask);
    addStep(new GStepVLTChartDefinition(this), ChartDefinitionMask);
    addStep(new GStepToleranceSetsVLT(this), ToleranceSetsMask);
    addStep(new GStepMeasurementSettings(this), MeasurementSettingsMask);
    addStep(new GStepInsertTarget(this), InsertTargetMask);
    addStep(new GStepManualPositioning(this), ManualPositioningMask);
    addStep(new GStepRecognizeTarget(this), RecognizeTargetMask);
    addStep(new GStepMeasureTarget(this), MeasureTargetMask);
    addStep(new GStepFinalizeVLT(this), commandLine ? CommandLineReportMask : FileSettingsMask);
    auto* report = new GStepRptQCReport(false, this);
    report->title = tr("QC Report");
    addStep(report, commandLine ? CommandLineReportMask : QcReportMask);
    useVltTemplates();
}

void GVLTWizard::dispatchGEvent(GEvent event, QObject* watched)
{
    // The job list is the folders view's tab, so the first page hears of it.
    GChartWizard::dispatchToPages(this, event, watched, QStringLiteral("class GStepJobListVLT"));
}

void GVLTWizard::keyPressed(int key, bool released)
{
    GChartWizard::forwardKey(this, key, released);
}

bool GVLTWizard::compareJobs(Job* a, Job* b, bool strict)
{
    if (!Job::equalSettings(a, b, strict))
        return false;
    if (jobProperty(a, QStringLiteral("ReferenceType")) != jobProperty(b, QStringLiteral("ReferenceType")))
        return false;
    const QString reference = jobProperty(a, QStringLiteral("VLTReferenceFile"));
    if (!reference.isEmpty() && reference != jobProperty(b, QStringLiteral("VLTReferenceFile")))
        return false;
    if (jobProperty(a, QStringLiteral("VLTSettingsFile")) != jobProperty(b, QStringLiteral("VLTSettingsFile")))
        return false;
    return reportTemplateOf(a) == reportTemplateOf(b);
}

void GVLTWizard::buildStepList()
{
    JobListWizard::buildStepList();
    useVltTemplates();
}

void GVLTWizard::InstrumentConnectionEnd(bool connected)
{
    GChartWizard::passConnectionChange(this, connected);
}
