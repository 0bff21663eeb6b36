/*
 * Carries one measurement save from a reserved or taken name to its end, where the files are
 * either kept or removed, with UnfinishedSave tracking them.
 */
#include "wizard/MeasurementSave.h"

#include "foundation/Utils.h"
#include "wizard/GBaseWizard.h"
#include "wizard/WizardHost.h"


MeasurementSave::MeasurementSave(GBaseWizard& wizard, const QString& folder)
    : wizard(wizard)
    , folder(folder)
    , unfinished(folder)
{
}

QString MeasurementSave::reserve(const QString& name, QString* failure)
{
    if (!Utils::MakeFolder(folder, failure))
        return {};
    // Swept before the reservation, while this save has no files of its own in the folder.
    UnfinishedSave::sweepLeftovers(folder);
    return unfinished.reserve(name, QStringLiteral("bin"), failure);
}

void MeasurementSave::take(const QString& baseName)
{
    unfinished.take(baseName);
}

void MeasurementSave::stored(const QString& measurement)
{
    // Kept first, so the wizard is told only of files that stay.
    unfinished.keep();
    wizard.setMeasurementStored(true, measurement);
    // A run that lost its instrument stores what it took before, and failed all the same.
    if (WizardHost* host = wizard.host(); host && wizard.commandLineRun && !instrumentLostIn(&wizard))
        host->settleProgramEnd(0);
}

bool MeasurementSave::discard()
{
    return unfinished.discard();
}
