// The file lists of the job-list page: measurements, tolerance sets, VLT references and spot
// colour libraries; the pane that holds them and its layouts.
#include "wizard/GStepJobList.h"

#include "jobs/GJobsMeasurementsManager.h"

#include "ui_VLTJobList.h"

void GStepJobList::MeasurementSelectionChanged(const QItemSelection&, const QItemSelection&)
{
}

void GStepJobList::SaveMeasurementClicked()
{
}

void GStepJobList::DeleteMeasurementClicked()
{
}

void GStepJobList::OpenMeasurementFolderClicked()
{
}

void GStepJobList::DeleteToleranceClicked()
{
}

void GStepJobList::DeleteVltReferenceClicked()
{
}

void GStepJobList::LoadSpotcolorLibraryClicked()
{
}

void GStepJobList::DeleteSpotcolorLibraryClicked()
{
}

void GStepJobList::MeasTreeDoubleClicked(const QModelIndex&)
{
}

void GStepJobList::CopyToClipboard()
{
}

void GStepJobList::MeasurePaneVisibilityChange()
{
    ui->measurementsArea->setVisible(ui->pushButtonShowList->isChecked());
}

void GStepJobList::SplitterPressed()
{
}

void GStepJobList::saveListLayouts()
{
}

void GStepJobList::restoreListLayouts()
{
}

void GStepJobList::fitColumns(bool)
{
}

void GStepJobList::dragPane()
{
}
