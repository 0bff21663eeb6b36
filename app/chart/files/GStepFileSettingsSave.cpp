// The save road of the file-settings page: a new job is saved under its name; the measurement of
// an existing job is saved in the native format with its text, .cie and CxF exports, logged,
// uploaded and handed to the profiling program.
#include "chart/files/GStepFileSettings.h"
#include "chart/files/LightboxSaveWindow.h"

#include "ui_GStepFileSettings.h"

#include "chart/definition/ChartPageText.h"
#include "evaluation/LayoutShortfall.h"
#include "evaluation/MissingFiles.h"
#include "evaluation/TargetUtil.h"
#include "evaluation/core/PatchPlacement.h"
#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "foundation/ReservedFileName.h"
#include "foundation/RecordText.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "jobs/GJobsManager.h"
#include "jobs/JobsFileDialog.h"
#include "jobs/Job.h"
#include "wizard/ChartWizard.h"
#include "wizard/GBaseWizard.h"
#include "wizard/MeasurementSave.h"
#include "wizard/MeasuringTargetExport.h"
#include "wizard/StoredMeasurementFiles.h"
#include "wizard/WizardHost.h"

#include "kandrel/records.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <exception>

namespace {

QString tessoraTitle() { return QCoreApplication::translate("Tessora", "Tessora"); }

// Which name the road saves under: a typed path gives its folder and its file name, less an
// extension the save writes; a plain name goes into the measurement folder as ".txt".
struct MeasurementTarget {
    QString folder;
    QString name;
    QString extension;
};

} // namespace

void GStepFileSettings::refuse(bool inputErrorToo)
{
    accepted = false;
    if (inputErrorToo)
        inputError = true;
}

void GStepFileSettings::leaveStep()
{
    inputError = false;
    accepted = true;
    if (!storeSettings()) {
        if (!wizard->lastMoveBackward)
            refuse(false);
        return;
    }
    if (wizard->lastMoveBackward)
        return;
    try {
        QString name = ui->lineEditJobName->text().trimmed();
        const WizardHost* host = wizard->host();
        if (host && host->easyMode() && !wizard->jobSelected && wizard->job) {
            JobsFileDialog dialog(host->hostWidget(), Utils::GetChartFolder() + QStringLiteral("/Template"), name);
            if (dialog.exec() != QDialog::Accepted)
                return refuse(false);
            name = dialog.jobName;
        }
        const QString folder = ui->lineEditMeasurementPath->text().trimmed();
        if (!Utils::IsValidPathText(folder)) {
            PromptService::critical(this, tessoraTitle(), tr("No special characters are allowed for measurement path."));
            return refuse(true);
        }
        measurementFolder = folder;
        if (measurementFolder.isEmpty())
            if (GJobsManager* manager = wizard->getJobsManager())
                measurementFolder = manager->measurementsFolder(true);
        if (hasMainWindow && name.isEmpty()) {
            PromptService::warning(this, chartsWizardTitle(), tr("Please type a job name."));
            ui->lineEditJobName->setFocus();
            return refuse(false);
        }
        if (!hasMainWindow && !Utils::IsValidFileName(name)) {
            PromptService::critical(this, tessoraTitle(), tr("No special characters are allowed in job name."));
            ui->lineEditJobName->setFocus();
            ui->lineEditJobName->selectAll();
            return refuse(true);
        }
        if (!(wizard->jobSelected ? saveMeasurement(name) : saveNewJob(name)))
            return;
    } catch (const std::exception&) {
        writeErrorLog(QStringLiteral("Error: ChartWizard::FinishStepCompleted"));
        // Nothing may pass for saved after a failure half way.
        refuse(false);
        return;
    }
    finish();
}

void GStepFileSettings::finish()
{
    accepted = true;
    GJobsManager* manager = wizard->getJobsManager();
    Job* job = wizard->job;
    if (!manager || !job)
        return;
    manager->addJobFile(job->folder + QLatin1Char('/') + job->name + (job->isVersion3 ? QStringLiteral(".txt") : QStringLiteral(".xml")));
}

bool GStepFileSettings::saveMeasurement(const QString& typed)
{
    auto* measuring = dynamic_cast<MeasuringTargetExport*>(wizard->findStep(StepKind::MeasureTarget));
    ZudiruvTarget* record = measuring ? measuring->measuringRecord() : nullptr;
    if (!record) {
        reportRunFailure(wizard, this, tessoraTitle(), tr("There is no measurement to save."));
        refuse(false);
        return false;
    }
    MeasurementTarget target;
    const bool typedPath = typed.contains(QLatin1Char('/')) || typed.contains(QLatin1Char('\\'));
    // The proposal carries the time the page was entered, after the measurement; the reservation
    // below keeps it from taking another save's name. Renaming it here would save under a name the
    // user was never shown.
    QString name = typed;
    if (typedPath) {
        Utils::MakeValidFileName(name, true);
        const QFileInfo info(withSlashes(name));
        const ZudiruvTarget* job = wizard->job ? wizard->job->target : nullptr;
        const Utils::OutputFileName file =
            Utils::SplitOutputFileName(info.fileName(), job ? Utils::ReadRecordText(job->Output_File_Name_Ext) : QString());
        target = {info.path(), file.name, file.extension};
    } else {
        Utils::MakeValidFileName(name, false);
        target = {measurementFolder, name, QStringLiteral("txt")};
    }
    const QString wanted = QDir::toNativeSeparators(target.folder + QLatin1Char('/') + target.name);
    Utils::TruncateFileName(target.folder, target.name);
    if (target.name.isEmpty()) {
        reportRunFailure(wizard, this, tessoraTitle(),
            tr("The path %1 is too long. Please select a different measurement folder or a shorter filename.").arg(wanted));
        refuse(true);
        return false;
    }
    // A path the job gives a command-line run is the caller's to replace; every other save, the
    // name made up for a job that gives none too, takes a name no measurement of the folder has,
    // created at once so that no other save can take it meanwhile.
    const bool keepExisting = !(typedPath && wizard->commandLineRun && typed != generatedOutputPath);
    // Exports written before a later file fails (a full disk) would pass for a measurement and keep
    // the name from the next save: they go with the failure.
    MeasurementSave save(*wizard, target.folder);
    if (keepExisting) {
        const QString reserved = save.reserve(target.name);
        if (reserved.isEmpty()) {
            reportRunFailure(wizard, this, tessoraTitle(),
                tr("The measurement could not be saved in %1. Please choose another measurement folder.").arg(QDir::toNativeSeparators(target.folder)));
            refuse(false);
            return false;
        }
        target.name = reserved;
    } else {
        save.take(target.name);
    }
    if (typedPath)
        wizard->displayTaskInSplashScreen(tr("Saving measurements"));
    QApplication::processEvents();

    wizard->reloadJobFromTemporaryFile(record);
    LightboxSaveWindow busy(!typedPath && record->Transmission_Workflow == 1);
    const QString base = target.folder + QLatin1Char('/') + target.name;
    // A save that reports success without the native file on disk is a failure all the same. The
    // measurement's own files come first: its text exports and its native file. The file of an
    // outside layout, written after the job's reference, comes after them, as the profiling files
    // do: whatever becomes of it (its reference missing, refused or never answering, the file not
    // writable) costs nothing of the stored measurement, and the user learns why.
    std::optional<LayoutShortfall> shortfall;
    const auto writeExport = [&] {
        return measuring->saveMeasurementFile(target.folder, target.name, target.extension, &shortfall);
    };
    const auto writeNative = [&] {
        return measuring->saveMeasurementBinary(target.folder, target.name, QStringLiteral("bin"))
            && QFileInfo(base + QStringLiteral(".bin")).isFile();
    };
    const bool saved = TargetUtil::writesLayoutOfReference(*wizard->job->target)
        ? measuring->nameTextExport(target.folder, target.name, target.extension) && writeNative() && writeExport()
        : writeExport() && writeNative();
    if (!saved) {
        // The crash backup and the interrupted-measurement mark stay: the measurement is not safe yet.
        save.discard();
        reportRunFailure(wizard, this, tessoraTitle(),
            tr("The measurement could not be saved in %1. Please choose another measurement folder.").arg(QDir::toNativeSeparators(target.folder)));
        refuse(false);
        return false;
    }
    save.stored(base);
    lastSavedFile = target.folder + QLatin1Char('/') + target.name + QLatin1Char('.') + target.extension;
    // The log tells the measurement stored as soon as it is, whatever becomes of the files made from
    // it after. A chart saved with patches that hold no reading (a handheld unit's chosen line) is no
    // whole measurement: its log never calls it one.
    lastSaveIncomplete = firstPageWithUnmeasuredPatch(*record) != 0;
    writeMeasurementLog(lastSaveIncomplete ? QStringLiteral("Measurement=Incomplete") : QStringLiteral("Measurement=OK"), false);
    ZudiruvTarget* t = wizard->job->target;
    const bool exported = StoredMeasurementFiles::complete(*wizard, *measuring, this, target.folder, target.name, shortfall,
        [&](MissingFiles::Gathered& unwritten) {
            if (Utils::ReadRecordText(t->File_Format).contains(QLatin1String("Onyx")))
                return false;
            bool failed = false;
            const bool written = ChartWizard::saveCIEFile(wizard, target.name, base + QStringLiteral(".bin"), target.extension,
                &failed, &unwritten);
            if (!wizard->commandLineRun)
                t->Output_File_Name[0] = '\0';
            return written;
        });
    // Once the exports are written: the layouts that split them into ".lab.txt", ".CIE.txt" and the
    // like write no file of this very name, and the log then names their common stem instead.
    writeMeasurementLog(QStringLiteral("Output_File_Name=") + (QFileInfo::exists(lastSavedFile) ? lastSavedFile : base), false);
    if (exported && ui->groupBoxEnableCloudConnection->isChecked())
        uploadToCloud(target.folder + QLatin1Char('/') + target.name + QStringLiteral(".CIE.txt"), target.name);
    else if (exported && wizard->selectedJob && wizard->selectedJob->hasCloudSettings())
        wizard->job->setCloudSettings(wizard->selectedJob->cloudSettings());
    busy.close();
    return runProfiler(target.folder, target.name, exported);
}

bool GStepFileSettings::runProfiler(const QString& folder, const QString& name, bool exported)
{
    if (!ui->groupBoxRunProfiler->isChecked())
        return true;
    const QString profile = ui->lineEditProfileName->text().trimmed();
    if (profile.isEmpty()) {
        PromptService::warning(this, chartsWizardTitle(), tr("Cannot run profiler. No profile folder and/or profile file name selected."));
        refuse(false);
        return false;
    }
    if (!exported) {
        PromptService::warning(this, chartsWizardTitle(), tr("Reference file is missing."));
        return true;
    }
    // The writer leaves ".cie"; on a case-insensitive file system ".CIE" is the same file.
    const QString source = folder + QLatin1Char('/') + name + QStringLiteral(".cie");
    const QString copy = folder + QLatin1Char('/') + profile + QStringLiteral(".cie");
    const bool sameFile = QFileInfo(source).canonicalFilePath() == QFileInfo(copy).canonicalFilePath() || source == copy;
    if (!sameFile) {
        if (QFile::exists(copy) && !QFile::remove(copy))
            PromptService::warning(this, chartsWizardTitle(), tr("Failed to delete %fn%!").replace(QStringLiteral("%fn%"), copy));
        QFile::copy(source, copy);
    }
    const QString program = Settings::value(Utils::UseCMYKProfiler(source) ? Settings::CmykProfilerProgram : Settings::RgbProfilerProgram).toString();
    // Started on its own with the file as one argument: no shell sees the names, and neither
    // leaving nor re-entering the page ends it.
    QProcess::startDetached(program, {copy}, QString(), &profilerProcessId);
    writeMeasurementLog(QStringLiteral("\"%1\" \"%2\"").arg(program, copy), false);
    return true;
}

bool GStepFileSettings::saveNewJob(QString name)
{
    Job* job = wizard->job;
    GJobsManager* manager = wizard->getJobsManager();
    if (hasMainWindow && job && manager) {
        Utils::MakeValidFileName(name, false);
        Utils::TruncateFileName(manager->folder, name);
        if (name.isEmpty()) {
            PromptService::critical(this, tessoraTitle(), tr("The path is too long. Please select a shorter job name."));
            refuse(true);
            return false;
        }
        if (QFile::exists(manager->folder + QLatin1Char('/') + name + QStringLiteral(".xml"))) {
            const PromptService::Message question{PromptService::Kind::Question, this, chartsWizardTitle(),
                tr("Job %jn% already exists, do you want to overwrite?").replace(QStringLiteral("%jn%"), name),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
            if (PromptService::ask(question) != QMessageBox::Yes) {
                ui->lineEditJobName->setFocus();
                refuse(false);
                return false;
            }
        }
        job->name = name;
        job->save();
    } else if (job) {
        job->name = name;
    }
    if (job && ui->groupBoxEnableCloudConnection->isChecked()) {
        uploadToCloud(QString(), QString(), false);
        if (!job->hasCloudSettings() && job->target)
            job->target->Cloud_Connection = 0;
    }
    return true;
}
