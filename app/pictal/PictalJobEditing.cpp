/*
 * Hands the job dialog the factories for one job kind: its wizard, its chart collection and its
 * three extra tabs.
 */
#include "pictal/PictalJobEditing.h"

#include "pictal/GPictalWizard.h"
#include "pictal/GStepFinalizePictal.h"
#include "pictal/GStepPictalReportSettings.h"

#include "chart/definition/ChartCollection.h"
#include "foundation/Utils.h"
#include "wizard/GEditJobDialog.h"
#include "wizard/GStepMeasurementSettings.h"

#include <QtGlobal>

void registerPictalJobEditing()
{
    // Nothing is built here; each lambda creates its object when called. The titles are only
    // marked for translation, in the dialog's context, so they are stored untranslated.
    GEditJobDialog::registerKind(Utils::PictalKind,
        {[] { return new GPictalWizard(nullptr); },
         [] { return chartCollectionOfKind(Utils::PictalKind); },
         {{QT_TRANSLATE_NOOP("GEditJobDialog", "Report Settings"), [](GBaseWizard* w) { return new GStepPictalReportSettings(w); }},
          {QT_TRANSLATE_NOOP("GEditJobDialog", "Measurement Settings"), [](GBaseWizard* w) { return new GStepMeasurementSettings(w); }},
          {QT_TRANSLATE_NOOP("GEditJobDialog", "File Settings"), [](GBaseWizard* w) { return new GStepFinalizePictal(w); }}}});
}
