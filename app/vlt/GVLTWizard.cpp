/*
 * Assembles the wizard's pages on top of the shared printer job wizard. The constructor passes the
 * base a factory for the job list page and the names of this wizard's job values, and
 * createFollowingSteps adds the remaining pages in working order, from templates to the QC report.
 */
#include "vlt/GVLTWizard.h"

#include "vlt/GStepFinalizeVLT.h"
#include "vlt/GStepJobListVLT.h"
#include "vlt/GStepToleranceSetsVLT.h"
#include "vlt/GStepVLTChartDefinition.h"

#include "chart/definition/GStepChartTemplates.h"
#include "chart/positioning/GStepInsertTarget.h"
#include "chart/positioning/GStepManualPositioning.h"
#include "chart/measuring/GStepMeasureTarget.h"
#include "chart/recognition/GStepRecognizeTarget.h"
#include "foundation/Utils.h"
#include "reports/GStepRptQCReport.h"
#include "wizard/GStepMeasurementSettings.h"
#include "wizard/WizardHost.h"

GVLTWizard::GVLTWizard(QWidget* mainWindow)
    : PrinterJobWizard(mainWindow, tr("Veltane"), Utils::VltKind,
          [](GBaseWizard* wizard) { return new GStepJobListVLT(wizard); },
          TemplateLists::Vlt,
          {QStringLiteral("ReferenceType"), QStringLiteral("VLTReferenceFile"), QStringLiteral("VLTSettingsFile"),
              QStringLiteral("VLTReportTemplate"), QStringLiteral("VLTReportType")})
{
    // Without a host no pages are finished here, and createFollowingSteps returns at once for the
    // same reason.
    if (host())
        finishPages(JobListMask);
}

void GVLTWizard::createFollowingSteps()
{
    if (!host())
        return;
    const bool commandLine = host()->commandLineRun();
    auto* templates = new GStepChartTemplates(this);
    // The page class is shared, so its title is replaced after construction and before the step is
    // added.
    templates->title = tr("VLT Templates");
    addStep(templates, TemplatesMask);
    addStep(new GStepVLTChartDefinition(this), ChartDefinitionMask);
    addStep(new GStepToleranceSetsVLT(this), ToleranceSetsMask);
    addStep(new GStepMeasurementSettings(this), MeasurementSettingsMask);
    addStep(new GStepInsertTarget(this), InsertTargetMask);
    addStep(new GStepManualPositioning(this), ManualPositioningMask);
    addStep(new GStepRecognizeTarget(this), RecognizeTargetMask);
    addStep(new GStepMeasureTarget(this), MeasureTargetMask);
    // In a command-line run this page and the report page below both get the same mask; otherwise
    // each has its own.
    addStep(new GStepFinalizeVLT(this), commandLine ? CommandLineReportMask : FileSettingsMask);
    auto* report = new GStepRptQCReport(false, this);
    report->title = tr("QC Report");
    addStep(report, commandLine ? CommandLineReportMask : QcReportMask);
    useOwnTemplates();
}
