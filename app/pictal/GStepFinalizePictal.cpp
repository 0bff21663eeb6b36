/*
 * Names and saves what the wizard produced: a measurement when a stored job was chosen, otherwise
 * a new job. enterStep proposes a name and shows save flags of the job's record; leaveStep writes
 * the flags back and, on a forward move, calls FinalizeStepCompleted, which checks the name and
 * branches to storeMeasurement or nameNewJob. These work on wizard->job, and storeMeasurement has
 * its record replaced by a reload, so pointers to the old record end there. The members
 * measurementFolder and baseName carry the place of the files through the save.
 */
#include "pictal/GStepFinalizePictal.h"

#include "ui_PictalStep_Finalize.h"

#include "chart/files/GStepFileSettings.h"
#include "evaluation/LayoutShortfall.h"
#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "foundation/ReservedFileName.h"
#include "foundation/RecordText.h"
#include "foundation/Utils.h"
#include "jobs/ChartTemplate.h"
#include "jobs/GJobsManager.h"
#include "jobs/Job.h"
#include "jobs/JobProperty.h"
#include "wizard/GBaseWizard.h"
#include "wizard/MeasurementSave.h"
#include "wizard/MeasuringTargetExport.h"

#include "kandrel/records.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>

#include <exception>
#include <optional>

namespace {

QString pictalWizardTitle() { return QCoreApplication::translate("GStepFinalizePictal", "Pictal wizard"); }

// "D:\runs\A" becomes "D:/runs/A". The path is taken by value, so the caller's string stays as it
// was.
QString withSlashes(QString path) { return path.replace(QLatin1Char('\\'), QLatin1Char('/')); }

const QString SavedLogText = QStringLiteral("Error: PQWizard::FinalizeStepCompleted");

} // namespace

GStepFinalizePictal::GStepFinalizePictal(GBaseWizard* wizard, QWidget* parent)
    : GStepFinalizePrinterJob(tr("File Settings"), wizard, parent, QStringLiteral("PQMedia"), QStringLiteral("PQPrinter"))
    , ui(std::make_unique<Ui_PictalStep_Finalize>())
{
    ui->setupUi(this);
    // setupUi creates the line edit, so the pointer can be taken only after it.
    nameEdit = ui->lineEditJobName;
}

// Defined here, where the included ui header makes the type complete, as unique_ptr needs to
// delete it.
GStepFinalizePictal::~GStepFinalizePictal() = default;

QString GStepFinalizePictal::wizardTitle() const
{
    return pictalWizardTitle();
}

bool GStepFinalizePictal::measuring() const
{
    // A stored job chosen from the list is measured; a new one is only named.
    return wizard->jobSelected;
}

void GStepFinalizePictal::enterStep()
{
    Job* job = wizard->job;
    ZudiruvTarget* t = job ? job->target : nullptr;
    ui->groupBox->setTitle(measuring() ? tr("Measurement name") : tr("Job name"));
    if (!measuring())
        ui->lineEditJobName->setFocus();
    // A command line run takes its name first, whether or not a stored job was chosen, but falls
    // through to the other cases when the job has no record.
    if (wizard->commandLineRun && t) {
        ui->lineEditJobName->setText(commandLineMeasurementName(false));
    } else if (measuring() && job) {
        ui->lineEditJobName->setText(GBaseWizard::makeMeasurementFileName(wizard->jobKind, job->name, wizard));
    } else {
        QString chart;
        // The fallback applies to a template without a "Chart" value. With no template at all the
        // field is left empty.
        if (const ChartTemplate* tmpl = wizard->jobTemplate; tmpl && !tmpl->getValue(QStringLiteral("Chart"), chart))
            chart = QStringLiteral("Untitled");
        ui->lineEditJobName->setText(chart);
        // The proposal is selected so that typing replaces it.
        ui->lineEditJobName->selectAll();
    }
    if (t) {
        // Any value but 0 ticks a box; leaveStep writes back 1 or 0.
        ui->checkBoxSaveSpectralValues->setChecked(t->Save_Spectral != 0);
        ui->checkBoxSaveXYZValues->setChecked(t->Save_XYZ != 0);
        ui->checkBoxSaveDensity->setChecked(t->Save_Density != 0);
    }
    if (!measuring() || !job || !inMainWindow())
        return;
    // A measurement that becomes the reference has nothing to be judged against: no PQ report.
    const bool becomesReference = jobProperty(job, QStringLiteral("PQReferenceType")) == QLatin1String("2")
        && jobProperty(job, QStringLiteral("PQReferenceFile")).isEmpty();
    // A mask of 0 hides the report page in every mode, and the current mode's bit shows it in this
    // one. It is set again on each entry, since the job's reference properties may have changed,
    // and the visibility must be updated after it.
    wizard->setStepModeMask(StepKind::PqReport, becomesReference ? 0 : wizard->currentModeBit());
    wizard->updateStepVisibility();
}

void GStepFinalizePictal::loadFromTemplate()
{
    const ChartTemplate* tmpl = wizard->jobTemplate;
    ZudiruvTarget* t = wizard->job ? wizard->job->target : nullptr;
    if (!tmpl || !t)
        return;
    // Each row ties a template key to its box and, through a member pointer, to its flag in the
    // record, so one loop serves all four.
    const struct {
        const char* key;
        QCheckBox* box;
        qint32 ZudiruvTarget::*flag;
    } flags[] = {{"Save_Spectral", ui->checkBoxSaveSpectralValues, &ZudiruvTarget::Save_Spectral},
        {"Save_Lab", ui->checkBoxSaveLabValues, &ZudiruvTarget::Save_Lab},
        {"Save_XYZ", ui->checkBoxSaveXYZValues, &ZudiruvTarget::Save_XYZ},
        {"Save_Density", ui->checkBoxSaveDensity, &ZudiruvTarget::Save_Density}};
    for (const auto& f : flags) {
        QString value;
        const bool fromTemplate = tmpl->getValue(QString::fromLatin1(f.key), value);
        bool isNumber = false;
        const int number = value.trimmed().toInt(&isNumber);
        // A value such as " 1 " is trimmed and read as 1. A missing or non-numeric one leaves the
        // record's flag alone, yet a value that is present still turns the box blue. The tick
        // itself is not changed here.
        if (fromTemplate && isNumber)
            t->*f.flag = number;
        f.box->setStyleSheet(fromTemplate ? QStringLiteral("color: blue;") : QStringLiteral("color: black;"));
    }
}

void GStepFinalizePictal::leaveStep()
{
    // Cleared first, so that each early return below counts as a refusal unless it sets accepted
    // itself.
    accepted = false;
    inputError = false;
    ZudiruvTarget* t = wizard->job ? wizard->job->target : nullptr;
    if (!t) {
        // With no record there is nothing to save, so the user may go back but not forward.
        accepted = wizard->lastMoveBackward;
        return;
    }
    // Stored before the direction is looked at, so the choices survive a move back, and before the
    // save, which writes its files from the record.
    t->Save_Spectral = ui->checkBoxSaveSpectralValues->isChecked() ? 1 : 0;
    t->Save_Lab = ui->checkBoxSaveLabValues->isChecked() ? 1 : 0;
    t->Save_XYZ = ui->checkBoxSaveXYZValues->isChecked() ? 1 : 0;
    t->Save_Density = ui->checkBoxSaveDensity->isChecked() ? 1 : 0;
    if (inMainWindow())
        GStepFileSettings::passExportChoicesToMeasuring(wizard);
    // Going back neither checks the name nor saves anything.
    if (wizard->lastMoveBackward) {
        accepted = true;
        return;
    }
    // accepted is still false here, so a failed check or save keeps the user on the page.
    if (!FinalizeStepCompleted())
        return;
    if (!inMainWindow()) {
        // In the job dialog, which saves the job itself on OK.
        accepted = true;
        return;
    }
    if (!wizard->oneClickRun)
        PromptService::information(this, pictalWizardTitle(),
            measuring() ? tr("Measurement successfully saved.") : tr("Job successfully saved."));
    accepted = true;
    listSavedJob();
}

// Returns true once the name is accepted and what belongs to this kind of run is saved. A
// measurement's files are written before its job is saved; a new job is named first, because the
// save needs the name.
bool GStepFinalizePictal::FinalizeStepCompleted()
{
    try {
        const bool commandLine = wizard->commandLineRun;
        QString name = ui->lineEditJobName->text();
        // " Proof 1.2 " becomes "Proof 1_2". A command line name keeps its dots, so it can still
        // carry an extension that storeMeasurement splits off.
        if (!commandLine)
            name = name.trimmed().replace(QLatin1Char('.'), QLatin1Char('_'));
        // The comparison is exact and follows the trimming, so " Medianame " is refused too, but
        // "medianame" is not.
        if (!measuring() && name == QLatin1String("Medianame")) {
            PromptService::information(this, pictalWizardTitle(), tr("Please enter a job name."));
            ui->lineEditJobName->selectAll();
            return false;
        }
        if (name.isEmpty() && inMainWindow()) {
            PromptService::information(this, pictalWizardTitle(),
                measuring() ? tr("Please type a measurement name.") : tr("Please type a media name."));
            ui->lineEditJobName->setFocus();
            return false;
        }
        // This check is for the job dialog. In the main window storeMeasurement and nameNewJob
        // turn the name into a valid one instead of refusing it.
        if (!inMainWindow() && !Utils::IsValidFileName(name)) {
            PromptService::critical(this, QCoreApplication::translate("Tessora", "Tessora"),
                tr("No special characters are allowed in job name."));
            accepted = false;
            // Set for a name refused here; leaveStep clears it at the start of each attempt.
            inputError = true;
            ui->lineEditJobName->setFocus();
            ui->lineEditJobName->selectAll();
            return false;
        }
        if (!(measuring() ? storeMeasurement(name) : nameNewJob(name)))
            return false;
        // Neither of these runs saves the job here: a command line run ends with the stored
        // measurement or the named job, and the dialog does its own save.
        if (commandLine || !inMainWindow())
            return true;
        Job* job = wizard->job;
        if (measuring()) {
            // The measurement's files are already stored at this point, so a false answer keeps
            // the page open without taking them back.
            if (!saveJobAsking()) {
                ui->lineEditJobName->setFocus();
                return false;
            }
            return true;
        }
        // job may be null in this test, which is why the message below falls back to an empty
        // folder.
        if (!job || !job->save())
            return failSave(SavedLogText + QStringLiteral(": job"),
                tr("The job could not be saved in %1. Please check the folder and try again.")
                    .arg(QDir::toNativeSeparators(job ? job->folder : QString())));
        return true;
    } catch (const std::exception& error) {
        // Nothing may pass for saved after a failure half way.
        return failSave(SavedLogText, tr("The measurement could not be saved: %1").arg(QString::fromLocal8Bit(error.what())));
    }
}

// Works in a fixed order: settle folder and name, take a free name, reload the job, write the
// files, mark them as stored, then complete the measurement. Each step uses what the one before it
// left in measurementFolder, baseName or the job's record.
bool GStepFinalizePictal::storeMeasurement(const QString& typed)
{
    Job* job = wizard->job;
    ZudiruvTarget* t = job ? job->target : nullptr;
    GJobsManager* manager = wizard->getJobsManager();
    // The cast gives null when the page is missing or exports no measurement, and the test below
    // then ends the save.
    auto* measuringStep = dynamic_cast<MeasuringTargetExport*>(wizard->findStep(StepKind::MeasureTarget));
    ZudiruvTarget* record = measuringStep ? measuringStep->measuringRecord() : nullptr;
    if (!t || !record || !manager)
        return failSave(SavedLogText, tr("There is no measurement to save."));

    QString name = typed;
    QString extension = QStringLiteral("txt");
    // A slash of either kind makes the input a path, which names its own folder. A plain name goes
    // to the manager's measurements folder and keeps the "txt" extension.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
        Utils::MakeValidFileName(name, true);
        // QFileInfo takes a backslash as a separator on Windows only, so the path is brought to
        // forward slashes before it is split.
        const QFileInfo info(withSlashes(name));
        measurementFolder = info.path();
        baseName = info.fileName();
        // Only an extension the save writes is split off: every other dot belongs to the name.
        const Utils::OutputFileName file = Utils::SplitOutputFileName(baseName, Utils::ReadRecordText(t->Output_File_Name_Ext));
        baseName = file.name;
        extension = file.extension;
        // Shortening depends on the folder's length, so it follows the split. An empty name
        // afterwards means that the folder left no room for one.
        Utils::TruncateFileName(measurementFolder, baseName);
        if (baseName.isEmpty()) {
            PromptService::information(this, tr("Image quality wizard"), tr("The measurement name is too long."));
            ui->lineEditJobName->setFocus();
            return false;
        }
        // The field now shows the cleaned path without its extension.
        ui->lineEditJobName->setText(measurementFolder + QLatin1Char('/') + baseName);
    } else {
        measurementFolder = manager->measurementsFolder(true);
        Utils::MakeValidFileName(name, false);
        Utils::TruncateFileName(measurementFolder, name);
        baseName = name;
    }

    const QString failedText = tr("The measurement could not be saved in %1. Please check the folder and try again.")
                                   .arg(QDir::toNativeSeparators(measurementFolder));
    // No measurement is stored over another's files: a taken name gets the next free number. Files
    // written before a later step fails would pass for a measurement: they go with the failure, the
    // reservation too.
    MeasurementSave save(*wizard, measurementFolder);
    if (!takeFreeMeasurementName(save, SavedLogText, [&](const QString&) { return failedText; }))
        return false;
    // Built after the free name is taken, because that step may have changed baseName.
    const QString stem = measurementFolder + QLatin1Char('/') + baseName;
    // The reload gives the job a new record: nothing may hold the old one past this point.
    if (!wizard->reloadJobFromTemporaryFile(record) || !(t = job->target))
        return failSave(SavedLogText + QStringLiteral(": job reload"), failedText);
    // Read after the reload, so that the answer comes from the job as it now stands.
    const bool becomesReference = jobProperty(job, QStringLiteral("PQReferenceType")).trimmed() == QLatin1String("2")
        && jobProperty(job, QStringLiteral("PQReferenceFile")).isEmpty();
    // Holds the user's choice while the flag is forced on for a measurement that becomes the
    // reference. Both returns after the write put it back.
    const int savedLab = t->Save_Lab;
    if (becomesReference)
        t->Save_Lab = 1;
    // The native file first, then the text export of the job's own layout: both are files of the
    // measurement, and a failure fails the save. The file of an outside layout, written after the
    // job's reference, is not: whatever becomes of it is told once the measurement is stored.
    std::optional<LayoutShortfall> layout;
    // The chain stops at the first failure, so no text export is tried without a native file. The
    // isFile test looks for the file on disk as well as trusting the writer's answer.
    const bool written = QDir().mkpath(measurementFolder)
        && measuringStep->saveMeasurementBinary(measurementFolder, baseName, QStringLiteral("bin"))
        && QFileInfo(stem + QStringLiteral(".bin")).isFile()
        && measuringStep->saveMeasurementFile(measurementFolder, baseName, extension, &layout);
    if (!written) {
        t->Save_Lab = savedLab;
        return failSave(SavedLogText + QStringLiteral(": ") + stem, failedText);
    }
    // Until this call a return counts as a failure and takes the written files with it, so it must
    // follow the last write that can fail the save.
    save.stored(stem);
    // The name this save took, which may be numbered.
    wizard->stepValues.insert(QStringLiteral("LastMeasurement"),
        wizard->commandLineRun ? QDir(measurementFolder).absolutePath() + QLatin1Char('/') + baseName : baseName);
    writeMeasurementLog(QStringLiteral("Measurement=OK"), false);
    writeMeasurementLog(QStringLiteral("Output_File_Name=") + stem + QLatin1Char('.') + extension, false);
    completeMeasurement(*measuringStep, layout);
    // Restored after completeMeasurement, which therefore still sees the flag the files were
    // written with.
    t->Save_Lab = savedLab;
    return true;
}

bool GStepFinalizePictal::nameNewJob(const QString& media)
{
    if (!wizard->job)
        return false;
    QString candidate;
    // The candidate stays empty when the job keeps its name or there is no manager; nameJob is
    // then called with the typed name and an empty candidate.
    if (!keepsJobName(media) && wizard->getJobsManager()) {
        candidate = printerMediaName(media);
        Utils::MakeValidFileName(candidate, false);
        // Invalid characters are dealt with first, so that the length is measured on the final
        // text. The folder is that of the jobs, not that of the measurements.
        Utils::TruncateFileName(wizard->getJobsManager()->folder, candidate);
        if (candidate.isEmpty()) {
            PromptService::information(this, pictalWizardTitle(), tr("The measurement name is too long."));
            ui->lineEditJobName->setFocus();
            return false;
        }
    }
    return nameJob(media, candidate);
}
