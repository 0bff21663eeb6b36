/*
 * Reuses the chart workflow's page with two of its groups hidden, and decides on leaving whether
 * the wizard may go on. The verdict is left in accepted, and a failure while storing becomes a
 * message instead of an exception.
 */
#include "pictal/GStepPictalChartDefinition.h"

#include "ui_GStepChartDefinition.h"

#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "wizard/GBaseWizard.h"

#include <stdexcept>

GStepPictalChartDefinition::GStepPictalChartDefinition(GBaseWizard* wizard)
    : GStepChartDefinition(wizard)
{
    form()->groupBoxPrinterMediaProfile->hide();
    form()->groupBoxPatchMeasurements->hide();
}

void GStepPictalChartDefinition::leaveStep()
{
    if (wizard->lastMoveBackward || wizard->isLeaving())
        return;
    // Index 0 and the empty selection, -1, both count as the user's own chart.
    const bool custom = form()->comboBoxSelectChart->currentIndex() <= 0;
    if (custom && !wizard->commandLineRun && !referencePath.contains(QLatin1Char('.'))) {
        PromptService::warning(this, tr("Pictal wizard"), tr("Reference file is missing."));
        accepted = false;
        return;
    }
    try {
        // The length_error handler must stay first: it derives from std::exception, so the general
        // handler would otherwise swallow it and its specific message.
        accepted = storeDefinitionAsShown();
    } catch (const std::length_error&) {
        // A cut path would name another file: the user chooses a shorter one.
        writeErrorLog(QStringLiteral("Error: PictalWizard::UpdateJobFromWidget"));
        PromptService::warning(this, tr("Pictal wizard"),
            tr("The path of the reference file is too long. Please choose a file with a shorter path."));
        accepted = false;
    } catch (const std::exception&) {
        writeErrorLog(QStringLiteral("Error: PictalWizard::UpdateJobFromWidget"));
        PromptService::warning(this, tr("Pictal wizard"), tr("The chart could not be written into the job."));
        accepted = false;
    }
}
