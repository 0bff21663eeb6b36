/*
 * Turns the base spot page into a viewer: the constructor hides the measuring controls and shows
 * the file group, whose browse button leads through a file dialog to loadSpotFile. That reads the
 * file into a temporary target and hands its rows to the base page.
 */
#include "spot/GStepViewMeasurement.h"

#include "evaluation/TargetUtil.h"
#include "jobs/Job.h"

#include "foundation/PromptService.h"
#include "foundation/Utils.h"

#include <QFileInfo>

#include <memory>

GStepViewMeasurement::GStepViewMeasurement(GBaseWizard* wizard)
    : GSpotBaseMeasurement(tr("View Measurement"), wizard)
{
    ui.groupBoxPositionOnPatch->hide();
    ui.groupBoxMeasurement->hide();
    // Nothing is measured here: a command list has nothing to run on.
    ui.groupBoxCommandList->hide();
    ui.groupBoxSpotMeasurementFile->show();
    ui.labelMeasurementFile->clear();
    connect(ui.pushButtonBrowseMeasurement, &QToolButton::clicked, this, &GStepViewMeasurement::BrowseMeasurementFileClicked);
}

void GStepViewMeasurement::BrowseMeasurementFileClicked()
{
    const QString path = PromptService::getOpenFileName({this, tr("Open spot measurement file..."), Utils::GetDataFolder(),
        tr("Spot measurement files (*.bin);;Spot measurement files (*.ref)"), PromptService::FileDialog::Open});
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    ui.labelMeasurementFile->setText(QFileInfo(path).completeBaseName());
    loadSpotFile(path);
}

bool GStepViewMeasurement::loadSpotFile(const QString& path)
{
    // The target comes from Job::allocateTarget, so the pointer gives it back with Job::freeTarget
    // instead of delete, on the early return too.
    struct TargetRelease {
        void operator()(ZudiruvTarget* record) const { Job::freeTarget(record); }
    };
    std::unique_ptr<ZudiruvTarget, TargetRelease> read(Job::allocateTarget());
    // Row_Table is looked at only after a successful load; a file that leaves it null counts as
    // unreadable.
    if (!read || !TargetUtil::loadMeasurement(path, read.get(), false) || !read->Row_Table)
        return false;
    appendRowsOf(*read, 0);
    return true;
}
