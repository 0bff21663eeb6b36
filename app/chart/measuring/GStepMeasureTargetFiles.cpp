// The measure-target page's files: the saves the later pages ask for, loading a measurement file,
// and what happens on entry when a measurement was cut off.
#include "chart/measuring/GStepMeasureTarget.h"

#include "chart/measuring/InterruptedMeasurement.h"
#include "chart/measuring/MeasuringLines.h"
#include "evaluation/TargetUtil.h"
#include "evaluation/core/ReferenceFile.h"
#include "foundation/Constants.h"
#include "foundation/InstrumentModelWords.h"
#include "foundation/LinkLoss.h"
#include "foundation/LoadWindow.h"
#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "foundation/ShutdownSignals.h"
#include "foundation/RecordText.h"
#include "foundation/RunNote.h"
#include "foundation/Settings.h"
#include "foundation/UnfinishedSave.h"
#include "foundation/Utils.h"
#include "jobs/Job.h"
#include "wizard/GBaseWizard.h"

#include <kandrel/errors.h>
#include <kandrel/records.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

void GStepMeasureTarget::clearBackupAfterSave()
{
    if (!wizard)
        return;
    InterruptedMeasurement::forgetUnfinishedRun();
    Settings::setValue(Settings::CurrentMeasureJob, QString());
    const QString backup = measurementsFolder() + "/" + Constants::CurrentMeasurementFile;
    if (QFileInfo::exists(backup) && !QFile::remove(backup))
        writeLog("Error: StepMeasureTarget failed to remove temporary measurement file", ErrorLogKind);
}

bool GStepMeasureTarget::saveMeasurementFile(const QString& folder, const QString& baseName, const QString& extension,
                                             std::optional<LayoutShortfall>* shortfall)
{
    return saveTextExport({folder, baseName, extension, false}, shortfall);
}

bool GStepMeasureTarget::saveDefaultLayoutFiles(const QString& folder, const QString& baseName, DefaultLayoutFiles files)
{
    return saveTextExport({folder, baseName, QStringLiteral("txt"), files.lab}, nullptr, files);
}

bool GStepMeasureTarget::nameTextExport(const QString& folder, const QString& baseName, const QString& extension)
{
    if (!chart)
        return false;
    const QString stem = QDir(folder).absolutePath() + "/" + baseName;
    ZudiruvTarget& t = *chart->record();
    // The measurement keeps the name of its export, as its native file stores it; the export itself
    // takes the names given. A name that does not fit is refused whole: a cut one would name
    // another file.
    if (!Utils::WriteRecordText(t.Output_File_Name, stem) || !Utils::WriteRecordText(t.Output_File_Name_Ext, extension)) {
        reportRunFailure(wizard, nullptr, tr("Tessora"),
                         Utils::FileNameTooLong(QDir::toNativeSeparators(stem), "Output_File_Name", sizeof t.Output_File_Name));
        return false;
    }
    if (wizard && jobRecord())
        std::memcpy(t.File_Format, jobRecord()->File_Format, sizeof t.File_Format);
    return true;
}

bool GStepMeasureTarget::saveTextExport(TargetUtil::MeasurementExport names, std::optional<LayoutShortfall>* shortfall,
                                        std::optional<DefaultLayoutFiles> defaults)
{
    names.folder = QDir(names.folder).absolutePath();
    QDir().mkpath(names.folder);
    if (!nameTextExport(names.folder, names.baseName, names.extension))
        return false;
    ZudiruvTarget& t = *chart->record();
    const int jobKind = wizardJobKind();
    // A job laid out for another program (a layout of its own file, or one without a Lab file) gets
    // the files asked of the default layout alone, and keeps the files of its own layout as they are.
    const bool saved = defaults ? TargetUtil::saveDefaultLayoutFiles(names, &t, jobKind, defaults->lab, defaults->cxf)
                                : TargetUtil::saveExports(names, &t, jobKind, shortfall);
    // The backup and the stored job name go only once the measurement is safe elsewhere.
    if (saved)
        clearBackupAfterSave();
    return saved;
}

bool GStepMeasureTarget::saveMeasurementBinary(const QString& folder, const QString& baseName, const QString& extension,
                                               QString* cause)
{
    if (!chart)
        return false;
    const bool saved = TargetUtil::saveMeasurement(folder, baseName, extension, chart->record(), cause);
    if (saved)
        clearBackupAfterSave();
    return saved;
}

void GStepMeasureTarget::showMeasurementData(std::unique_ptr<ReferenceFile> dataSet)
{
    chart.reset();
    resumed = false;
    chart = std::make_unique<MeasureChartTarget>(wizard ? wizard->getJobsManager() : nullptr, ui.tabWidgetMain, nullptr,
                                                 wizard ? wizard->jobKind : 0, noxInstrument, true, 1);
    chart->showReferenceData(std::move(dataSet));
}

void GStepMeasureTarget::LoadMeasurementClicked()
{
    const QString path = PromptService::getOpenFileName({nullptr, tr("Select measurement file ..."),
                                                         Utils::GetDataFolder(),
                                                         tr("CxF (*.cxf);;Bin (*.bin);;All files (*.*)")});
    if (!path.isEmpty() && QFileInfo::exists(path))
        resumeMeasurement(path);
}

bool GStepMeasureTarget::pageChoiceNeeded() const
{
    if (!wizard || !wizard->qrPageTracking || !jobRecord() || jobRecord()->Number_of_Pages <= 1)
        return false;
    if (!wizard->stepValues.contains(Constants::QrCodeParametersKey))
        return true;
    return !wizard->stepValues.value(Constants::QrCodeParametersKey).toMap().contains("PN=");
}

void GStepMeasureTarget::checkAbortedMeasurement()
{
    ui.checkBoxUseAutopos->hide();
    resumed = false;
    // The device library's errors reach the measuring worker's warning boxes while the step is shown.
    Zudiruv_SetErrorHandler(&Utils::ZudiruvErrorPassedOnCallback);
    if (!chart || !wizard)
        return;
    ZudiruvTarget& t = *chart->record();
    const QString folder = measurementsFolder();
    const QString backup = folder + "/" + Constants::CurrentMeasurementFile;
    // Between the pages of a run the backup carries the pages measured so far: the run goes on
    // without the question, which is for a measurement a crash or a signal cut off.
    const bool ownRun = !runBetweenPages.isEmpty() && job() && runBetweenPages == job()->name;
    // Temporary files of backup writers that are gone, and what a killed save left.
    UnfinishedSave::sweepLeftovers(folder);
    bool backupFound = t.Current_Page == 1 && QFileInfo::exists(backup);
    if (backupFound && !ownRun && !InterruptedMeasurement::holdsMeasuredPatch(backup)) {
        // A run cut before its first line measured nothing: there is nothing to keep or go on with.
        if (QFile::remove(backup))
            backupFound = false;
        else
            writeLog("Error: StepMeasureTarget could not delete temporary file currentMeasurement.bin", ErrorLogKind);
    }
    if (backupFound && wizard->commandLineRun) {
        // Nobody is there to answer: the run measures afresh, and its first line's backup would
        // replace the lines a cut run left. Those are kept aside first, or nothing is measured.
        if (!ownRun && !keepCutRunAside(backup, folder))
            return;
    } else if (backupFound) {
        bool keep = true;
        if (ownRun) {
            resumeMeasurement(backup);
            keep = false;
        } else if (t.Continuous_Measurement_Mode < 4 || t.Continuous_Measurement_Mode > 6) {
            const bool loadWindowShown = activeLoadWindow && activeLoadWindow->isVisible();
            if (loadWindowShown)
                activeLoadWindow->hide();
            const auto answer = PromptService::ask({PromptService::Kind::Information, nullptr, tr("Tessora"),
                                                    interruptionQuestion(), QMessageBox::Yes | QMessageBox::No,
                                                    QMessageBox::NoButton});
            // The session ended with the question open: the backup stays for the next start.
            if (terminationRequested())
                return;
            if (loadWindowShown && activeLoadWindow)
                activeLoadWindow->show();
            if (answer == QMessageBox::Yes) {
                resumeMeasurement(backup);
                keep = false;
            }
        }
        if (keep)
            InterruptedMeasurement::keepAbortedBackup(backup, folder);
    }
    if (complete)
        return;
    if (!pageChoiceNeeded()) {
        StartMeasureTarget();
        return;
    }
    ui.labelProgressInfo->setText(tr("Please select the page and click \"Start\"."));
    closeLoadWindow();
}

bool GStepMeasureTarget::keepCutRunAside(const QString& backup, const QString& folder)
{
    const QString copy = InterruptedMeasurement::keepAbortedBackup(backup, folder);
    if (copy.isEmpty()) {
        reportRunFailure(wizard, nullptr, tr("Tessora"),
                         tr("The lines of an interrupted measurement (%1) could not be kept in %2. Nothing was measured, "
                            "so that they are not overwritten.")
                             .arg(QDir::toNativeSeparators(backup),
                                  QDir::toNativeSeparators(folder + "/AbortedMeasurements")));
        return false;
    }
    writeRunNote(InterruptedMeasurement::keptCopyNote(copy));
    // The measurement log starts anew with the run's first line: the thread writes this after it.
    keptCopyLogLine = InterruptedMeasurement::keptCopyLogLine(copy);
    return true;
}

QString GStepMeasureTarget::interruptionQuestion() const
{
    // A run of this page that ended unfinished says what ended it; a backup no run of this program
    // left behind was cut off by the program's own end.
    const InterruptedMeasurement::UnfinishedRun unfinished = InterruptedMeasurement::unfinishedRun();
    const bool thisRun = !unfinished.job.isEmpty() && job() && unfinished.job == job()->name;
    if (!thisRun)
        return tr("Quenvari Tessora has detected that the last measurement was interrupted unexpectedly (eg. by a "
                  "force close).\nThe already measured data was backed up.\nWould you like to continue the aborted "
                  "measurement?\n");
    const QDateTime lost = LinkLoss::lastLost();
    if (lost.isValid() && lost >= unfinished.started)
        return tr("The last measurement of this job was interrupted: the connection to the instrument was lost.\n"
                  "The already measured data was backed up.\nWould you like to continue the interrupted measurement?\n");
    return tr("The last measurement of this job was stopped before every patch was measured.\nThe already measured "
              "data was backed up.\nWould you like to continue the interrupted measurement?\n");
}

void GStepMeasureTarget::resumeMeasurement(const QString& path)
{
    if (!chart)
        return;
    ZudiruvTarget& t = *chart->record();
    if (path.endsWith(".cxf")) {
        ReferenceFile data;
        const ZudiruvTarget* record = jobRecord() ? jobRecord() : &t;
        const QString layout = Utils::ReadRecordText(record->File_Format);
        if (!TargetUtil::loadCompanionCxf(path, &data, layout)) {
            PromptService::warning(nullptr, tr("Tessora"), tr("Error loading measurement file."));
            return;
        }
        // Checked before anything is written: no patch may become measured with Lab 0.
        if (!data.hasLab) {
            PromptService::warning(nullptr, tr("Tessora"), tr("Measurement file does not contain Lab data"));
            return;
        }
        chart->applyLayoutToMeasurement(data);
        if (t.Number_of_Patches == static_cast<int>(data.sets.size())) {
            resumed = false;
            complete = true;
            ui.labelProgressInfo->setText(tr("Measurement file loaded. All patches are measured."));
        } else {
            resumed = true;
            complete = false;
            ui.labelProgressInfo->setText(tr("Measurement file loaded. Press 'Start' to resume."));
        }
        t.Positions_Valid = resumed ? 1 : 0;
        return;
    }
    bool allMeasured = false;
    if (!chart->loadMeasurement(path, allMeasured, true)) {
        PromptService::warning(nullptr, tr("Tessora"),
                               tr("Error resuming measurement!\nPrevious measurement did not match current settings."));
        return;
    }
    if (allMeasured) {
        complete = true;
        ui.labelProgressInfo->setText(tr("Measurement file loaded. All patches are measured."));
    } else {
        resumed = true;
        complete = false;
        const WizardInstrument unit = instrument();
        const bool columns = MeasuringLines::linesAreColumns(
            ModelWords::hasT40(unit.modelName, ModelWords::Case::AnyCase), unit.pivra, t);
        const InterruptedMeasurement::ResumePoint point = InterruptedMeasurement::resumePoint(t, columns);
        if (point.startLine >= 0)
            t.Current_Row = point.startLine;
        ui.tabWidgetMain->setCurrentIndex(point.page - 1);
        // A later page found by auto positioning goes on without the insert-target step: nothing
        // placed the target for this page's first run, so the run inserts it itself, as every run
        // after the first does.
        if (point.page > 1 && t.Use_AutoPositioning != 0)
            firstRun = false;
        ui.labelProgressInfo->setText(tr("Measurement file loaded. Press 'Start' to resume."));
    }
    t.Positions_Valid = resumed ? 1 : 0;
}
