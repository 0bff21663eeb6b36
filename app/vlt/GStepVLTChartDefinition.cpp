/*
 * Gives the inherited chart definition page its own way of leaving, and lets printer and media
 * names be added or renamed in a dialog. The four button slots differ only in dialog, box and mode
 * and share editName, which changes nothing but the box. Leaving is accepted or not by the result
 * of storeDefinitionAsShown.
 */
#include "vlt/GStepVLTChartDefinition.h"

#include "ui_GStepChartDefinition.h"

#include "chart/definition/ChartSuitability.h"
#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "wizard/GBaseWizard.h"
#include "wizard/NameInfoDialog.h"

#include <exception>

namespace {

// Adds a name to the box, or renames its current item, through the name dialog.
void editName(QComboBox* box, NameInfoDialog& dialog, bool add)
{
    // An empty box has no current item to rename, so the dialog is not even opened.
    if (!add && box->count() == 0)
        return;
    // The dialog gets the names from the item data, which is why text and data are always written
    // together below.
    dialog.existingNames = comboBoxItemDataList(box);
    if (!add)
        dialog.currentName = box->currentText();
    if (PromptService::exec(dialog) != QDialog::Accepted)
        return;
    const QString name = dialog.name();
    if (add) {
        box->addItem(name, name);
        // A new item goes to the end, so count minus one is its index: the third name is selected
        // as index 2.
        box->setCurrentIndex(box->count() - 1);
    } else {
        box->setItemText(box->currentIndex(), name);
        box->setItemData(box->currentIndex(), name);
    }
}

} // namespace

GStepVLTChartDefinition::GStepVLTChartDefinition(GBaseWizard* wizard)
    : GStepChartDefinition(wizard)
{
    form()->groupBoxPrinterMediaProfile->hide();
    form()->groupBoxPatchMeasurements->hide();
    connect(form()->pushButtonAddPrinter, &QAbstractButton::clicked, this, &GStepVLTChartDefinition::OnAddPrinter);
    connect(form()->pushButtonEditPrinter, &QAbstractButton::clicked, this, &GStepVLTChartDefinition::OnEditPrinter);
    connect(form()->pushButtonAddMedia, &QAbstractButton::clicked, this, &GStepVLTChartDefinition::OnAddMedia);
    connect(form()->pushButtonEditMedia, &QAbstractButton::clicked, this, &GStepVLTChartDefinition::OnEditMedia);
}

void GStepVLTChartDefinition::leaveStep()
{
    // A backward move or a closing wizard stores nothing and leaves `accepted` as it was.
    if (wizard->lastMoveBackward || wizard->isLeaving())
        return;
    try {
        accepted = storeDefinitionAsShown();
    } catch (const std::exception&) {
        // Half a chart in the job is no chart: the user stays on the page.
        writeErrorLog(QStringLiteral("Error: VLTWizard::UpdateJobFromWidget"));
        // Set explicitly, because the exception skipped the assignment and an older value of true
        // would let the user move on.
        accepted = false;
    }
}

void GStepVLTChartDefinition::OnAddPrinter()
{
    PrinterInfoDlg dialog(this);
    editName(form()->comboBoxPrinters, dialog, true);
}

void GStepVLTChartDefinition::OnEditPrinter()
{
    PrinterInfoDlg dialog(this);
    editName(form()->comboBoxPrinters, dialog, false);
}

void GStepVLTChartDefinition::OnAddMedia()
{
    MediaInfoDlg dialog(this);
    editName(form()->comboBoxMedia, dialog, true);
}

void GStepVLTChartDefinition::OnEditMedia()
{
    MediaInfoDlg dialog(this);
    editName(form()->comboBoxMedia, dialog, false);
}
