/*
 * Makes spot jobs editable by handing the job dialog a wizard factory and a list of pages, each a
 * title with a function that builds the page for the wizard. The titles are only marked for
 * translation here and stored as source text.
 */
#include "spot/SpotJobEditing.h"

#include "spot/GSpotWizard.h"
#include "spot/GStepSpotFinalize.h"

#include "foundation/Utils.h"
#include "wizard/GEditJobDialog.h"
#include "wizard/GStepMeasurementSettings.h"

#include <QtGlobal>

void registerSpotJobEditing()
{
    // Spot jobs measure no chart: the wizard gets no chart collection.
    GEditJobDialog::registerKind(Utils::SpotKind,
        {[] { return new GSpotWizard(nullptr); },
         nullptr,
         {{QT_TRANSLATE_NOOP("GEditJobDialog", "Measurement Settings"), [](GBaseWizard* w) { return new GStepMeasurementSettings(w); }},
          {QT_TRANSLATE_NOOP("GEditJobDialog", "File Settings"), [](GBaseWizard* w) { return new GStepSpotFinalize(w); }}}});
}
