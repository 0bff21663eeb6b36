/*
 * Sets up the shared printer-job wizard for image quality: the base class receives the job list's
 * factory, the template list and the names of the PQ properties, and createFollowingSteps adds the
 * pages after the job list. Without a host neither the constructor nor createFollowingSteps builds
 * a page.
 */
#include "pictal/GPictalWizard.h"

#include "pictal/GStepFinalizePictal.h"
#include "pictal/GStepJobListPictal.h"
#include "pictal/GStepPictalChartDefinition.h"
#include "pictal/GStepPictalReportSettings.h"

#include "chart/definition/GStepChartTemplates.h"
#include "chart/positioning/GStepInsertTarget.h"
#include "chart/positioning/GStepManualPositioning.h"
#include "chart/measuring/GStepMeasureTarget.h"
#include "foundation/Utils.h"
#include "reports/GStepRptPQReport.h"
#include "wizard/GStepMeasurementSettings.h"

GPictalWizard::GPictalWizard(QWidget* mainWindow)
    : PrinterJobWizard(mainWindow, tr("Image Quality"), Utils::PictalKind,
          [](GBaseWizard* wizard) { return new GStepJobListPictal(wizard); },
          TemplateLists::Pictal,
          {QStringLiteral("PQReferenceType"), QStringLiteral("PQReferenceFile"), QStringLiteral("PQSettingsFile"),
              QStringLiteral("PQReportTemplate"), QStringLiteral("PQReportType")})
{
    // The object is a GPictalWizard by now, so a virtual call reaches its createFollowingSteps;
    // from the base constructor it would not.
    if (host())
        finishPages(JobListMask);
}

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
    // Masks are sums of mode bits: 12 is 8 + 4, while 76 is 64 + 8 + 4. In mode 64 the insert and
    // measuring pages therefore show without this one.
    addStep(new GStepManualPositioning(this), ManualPositioningMask);
    addStep(new GStepMeasureTarget(this), MeasureTargetMask);
    addStep(new GStepFinalizePictal(this), FileSettingsMask);
    addStep(new GStepRptPQReport(false, this), PqReportMask);
    useOwnTemplates();
}
