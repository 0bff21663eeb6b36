#include "chart/wizards/GChartWizard.h"

#include "chart/definition/ChartCollection.h"
#include "chart/definition/GStepChartDefinition.h"
#include "chart/definition/GStepChartTemplates.h"
#include "chart/files/GStepFileSettings.h"
#include "chart/files/GStepFinalize.h"
#include "chart/positioning/GStepInsertTarget.h"
#include "chart/positioning/GStepManualPositioning.h"
#include "chart/measuring/GStepMeasureTarget.h"
#include "chart/recognition/GStepRecognizeTarget.h"
#include "web/SoapManager.h"
#include "foundation/Utils.h"
#include "jobs/ChartTemplate.h"
#include "wizard/GStepJobList.h"
#include "wizard/GStepMeasurementSettings.h"
#include "wizard/WizardHost.h"

namespace {

void useChartTemplates()
{
    TemplateLists& lists = TemplateLists::instance();
    if (lists.standardTemplates.isEmpty() && lists.standardCategories.isEmpty())
        loadTemplateLists(lists);
    lists.selectedKind = TemplateLists::Standard;
}

} // namespace

GChartWizard::GChartWizard(QWidget* mainWindow)
    : JobListWizard(mainWindow, tr("Chart Measurement"), Utils::ChartKind, QString(), true)
{
    useChartTemplates();
    if (!host())
        return;
    chartCollection = chartCollectionOrOwn(Utils::ChartKind, ownCharts);
    if (GBaseStep* list = stepAt(0))
        list->modeMask = EasyNoJob | AdvancedNoJob | EasyJob | AdvancedJob | OneClick;
    // The base built the job list; the pages after it need the finished wizard. They are made when
    // the wizard first moves past the list: the first window shows the list alone.
    createFollowingSteps();
    connect(host()->signalSource(), SIGNAL(advancedModeSelected(bool)), this, SLOT(updateTemplatesForMode()));
}

GChartWizard::~GChartWizard() = default;

void GChartWizard::createFollowingSteps()
{
    if (!host())
        return;
    addStepOnFirstMove<GStepChartTemplates>(EasyNoJob | AdvancedNoJob);
    addStepOnFirstMove<GStepChartDefinition>(AdvancedNoJob | AdvancedJob);
    addStepOnFirstMove<GStepMeasurementSettings>(AdvancedNoJob | AdvancedJob);
    addStepOnFirstMove<GStepInsertTarget>(EasyJob | AdvancedJob | OneClick);
    addStepOnFirstMove<GStepManualPositioning>(EasyJob | AdvancedJob);
    addStepOnFirstMove<GStepRecognizeTarget>(EasyJob | AdvancedJob | OneClick);
    addStepOnFirstMove<GStepMeasureTarget>(EasyJob | AdvancedJob | OneClick);
    addStepOnFirstMove<GStepFileSettings>(AdvancedNoJob | AdvancedJob);
    if (!host()->commandLineRun()) {
        // A one-click run ends on it too, so that every run shows where its measurement went.
        addStepOnFirstMove<GStepFinalize>(EasyJob | AdvancedJob | OneClick, [this]() -> GBaseStep* {
            auto* finalize = new GStepFinalize(this);
            if (auto* client = qobject_cast<SoapManager*>(host()->colourQcClient()))
                connect(client, &SoapManager::fileUploaded, finalize, &GStepFinalize::updateFileUploadLabel,
                        Qt::QueuedConnection);
            return finalize;
        });
    }
    useChartTemplates();
}

void GChartWizard::dispatchToPages(GBaseWizard* wizard, GEvent& event, QObject* watched)
{
    if (wizard->stepCount() == 0)
        return;
    // The job list is always the first page (or the first page's tab).
    wizard->stepAt(0)->onGEvent(&event, watched);
    if (event.subType != 0)
        for (int i = 1; i < wizard->stepCount(); ++i)
            wizard->stepAt(i)->onGEvent(&event, watched);
}

void GChartWizard::forwardKey(GBaseWizard* wizard, int key, bool released)
{
    if (released)
        return;
    GBaseStep* current = wizard->stepAt(wizard->currentIndex);
    if (!current)
        return;
    const StepKind kind = current->stepKind();
    if (kind == StepKind::ManualPositioning)
        static_cast<GStepManualPositioning*>(current)->processKey(key);
    else if (kind == StepKind::MeasureTarget)
        static_cast<GStepMeasureTarget*>(current)->processKey(key);
    else if (wizard->currentIndex == 0)
        if (auto* list = dynamic_cast<GStepJobList*>(current->activeStep()))
            list->processKey(key);
}

void GChartWizard::passConnectionChange(GBaseWizard* wizard, bool connected)
{
    if (!wizard->isActive())
        return;
    if (GBaseStep* current = wizard->stepAt(wizard->currentIndex))
        current->instrumentConnectionChanged(connected);
}

void GChartWizard::dispatchGEvent(GEvent event, QObject* watched)
{
    dispatchToPages(this, event, watched);
}

void GChartWizard::keyPressed(int key, bool released)
{
    forwardKey(this, key, released);
}

void GChartWizard::buildStepList()
{
    JobListWizard::buildStepList();
    useChartTemplates();
}

void GChartWizard::updateTemplatesForMode()
{
    if (auto* templates = dynamic_cast<GStepChartTemplates*>(stepAt(currentIndex)))
        templates->TemplateListUpdate();
}

void GChartWizard::InstrumentConnectionEnd(bool connected)
{
    passConnectionChange(this, connected);
}
