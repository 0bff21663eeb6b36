/*
 * Gives the edit-job dialog what it needs for chart jobs as functions rather than finished
 * objects: one creates the wizard, one fetches the chart collection, and each page title is paired
 * with one that creates its page for a given wizard.
 */
#include "chart/wizards/ChartJobEditing.h"

#include "chart/definition/ChartCollection.h"
#include "chart/wizards/GChartWizard.h"
#include "chart/definition/GStepChartDefinition.h"
#include "chart/files/GStepFileSettings.h"
#include "foundation/Utils.h"
#include "wizard/GEditJobDialog.h"
#include "wizard/GStepMeasurementSettings.h"

#include <QtGlobal>

void registerChartJobEditing()
{
    // The titles are only marked for translation here; the translated text has to be looked up in
    // the GEditJobDialog context.
    GEditJobDialog::registerKind(Utils::ChartKind,
        {[] { return new GChartWizard(nullptr); },
         [] { return chartCollectionOfKind(Utils::ChartKind); },
         {{QT_TRANSLATE_NOOP("GEditJobDialog", "Chart Definition"), [](GBaseWizard* w) { return new GStepChartDefinition(w); }},
          {QT_TRANSLATE_NOOP("GEditJobDialog", "Measurement Settings"), [](GBaseWizard* w) { return new GStepMeasurementSettings(w); }},
          {QT_TRANSLATE_NOOP("GEditJobDialog", "File Settings"), [](GBaseWizard* w) { return new GStepFileSettings(w); }}}});
}
