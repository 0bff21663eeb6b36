/*
 * Hands title, wizard and parent to GBaseStep, adding nothing.
 */
#include "spot/GStepJobListQualify.h"

GStepJobListQualify::GStepJobListQualify(const QString& title, GBaseWizard* wizard, QWidget* parent)
    : GBaseStep(title, wizard, parent)
{
}
