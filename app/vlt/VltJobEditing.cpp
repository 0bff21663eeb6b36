/*
 * Hands the edit-job dialog what it needs for one kind of job: a factory for the host wizard, a
 * source for the charts and three pages, each a title with its factory.
 */
#include "vlt/VltJobEditing.h"

#include "vlt/GStepFinalizeVLT.h"
#include "vlt/GStepToleranceSetsVLT.h"
#include "vlt/GVLTWizard.h"

#include "chart/definition/ChartCollection.h"
#include "foundation/Utils.h"
#include "wizard/GEditJobDialog.h"
#include "wizard/GStepMeasurementSettings.h"

#include <QtGlobal>

void registerVltJobEditing()
{
    // QT_TRANSLATE_NOOP only marks a title for translation; the text stored here is still the
    // untranslated one.
    GEditJobDialog::registerKind(Utils::VltKind,
        {[] { return new GVLTWizard(nullptr); },
         [] { return chartCollectionOfKind(Utils::VltKind); },
         {{QT_TRANSLATE_NOOP("GEditJobDialog", "Tolerance Sets"), [](GBaseWizard* w) { return new GStepToleranceSetsVLT(w); }},
          {QT_TRANSLATE_NOOP("GEditJobDialog", "Measurement Settings"), [](GBaseWizard* w) { return new GStepMeasurementSettings(w); }},
          {QT_TRANSLATE_NOOP("GEditJobDialog", "File Settings"), [](GBaseWizard* w) { return new GStepFinalizeVLT(w); }}}});
}
