// The save road of the output-control file settings: a new job is named after its printer and media
// and saved; a stored job's measurement is saved natively and as text with its exports, may become
// the job's reference, and the job is saved. A step that fails stops the road: the user is told,
// the page stays and the measuring page keeps its backup.
#include "vlt/GStepFinalizeVLT.h"

#include "ui_VLTFinalize.h"

#include "jobs/JobProperty.h"

#include "evaluation/LayoutShortfall.h"
#include "evaluation/MissingFiles.h"
#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "foundation/RecordText.h"
#include "foundation/ReservedFileName.h"
#include "foundation/Utils.h"
#include "jobs/GJobsManager.h"
#include "jobs/Job.h"
#include "wizard/GBaseWizard.h"
#include "wizard/MeasurementSave.h"
#include "wizard/MeasuringTargetExport.h"

#include "kandrel/records.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <optional>

namespace {

QString vltWizardTitle() { return QCoreApplication::translate("GStepFinalizeVLT", "VLT wizard"); }

// A copy of the given measurement's CxF `from` as the new file `to`: from the descriptor the command
// line checked when `from` is the file it gave, never by its name again. False with `error` saying why.
bool copyGivenCxf(const GJobsManager& manager, const QString& from, const QString& to, QString* error)
{
    const CheckedFile* given = manager.givenMeasurementOpenAt(from);
    QFile copy(given ? to : from);
    if (!given) {
        const bool copied = copy.copy(to);
        *error = copy.errorString();
        return copied;
    }
    const std::optional<QByteArray> bytes = given->readAll();
    const bool copied = bytes && copy.open(QIODevice::WriteOnly | QIODevice::NewOnly) && copy.write(*bytes) == bytes->size()
        && copy.flush();
    *error = bytes ? copy.errorString() : QStringLiteral("%1 could not be read").arg(QDir::toNativeSeparators(from));
    return copied;
}

QString withSlashes(QString path) { return path.replace(QLatin1Char('\\'), QLatin1Char('/')); }

const QString SavedLogText = QStringLiteral("Error: VLTWizard::FinalizeStepCompleted");

} // namespace

bool GStepFinalizeVLT::saveResults()
{
    try {
        const bool commandLine = wizard->commandLineRun;
        QString name = ui->lineEditJobName->text();
        if (!commandLine)
            name = name.trimmed().replace(QLatin1Char('.'), QLatin1Char('_'));
        const bool newJob = isNewJob();
        if (newJob && name == QLatin1String("Medianame")) {
            PromptService::information(this, vltWizardTitle(), tr("Please enter a job name."));
            ui->lineEditJobName->selectAll();
            return false;
        }
        if (name.isEmpty() && inMainWindow()) {
            PromptService::information(this, vltWizardTitle(), newJob ? tr("Please type a media name.") : tr("Please type a measurement name."));
            ui->lineEditJobName->setFocus();
            return false;
        }
        if (!(newJob ? nameNewJob(name) : saveMeasurement(name)))
            return false;
        if (!inMainWindow() || commandLine)
            return true;
        Job* job = wizard->job;
        const bool jobSaved = newJob ? job && job->save() : saveJobAsking();
        if (!jobSaved) {
            ui->lineEditJobName->setFocus();
            return false;
        }
        return true;
    } catch (const std::exception& error) {
        // Nothing may pass for saved after a failure half way.
        return failSave(SavedLogText, tr("The measurement could not be saved: %1").arg(QString::fromLocal8Bit(error.what())));
    }
}

bool GStepFinalizeVLT::saveMeasurement(const QString& typed)
{
    Job* job = wizard->job;
    ZudiruvTarget* t = job ? job->target : nullptr;
    GJobsManager* manager = wizard->getJobsManager();
    auto* measuring = dynamic_cast<MeasuringTargetExport*>(wizard->findStep(StepKind::MeasureTarget));
    ZudiruvTarget* record = measuring ? measuring->measuringRecord() : nullptr;
    if (!t || !record || !manager)
        return failSave(SavedLogText, tr("There is no measurement to save."));
    const bool commandLine = wizard->commandLineRun;
    const bool givenMeasurement = manager->givenMeasurement;

    QString name = typed;
    QString folder;
    QString extension = QStringLiteral("txt");
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
        Utils::MakeValidFileName(name, true);
        const QFileInfo info(withSlashes(name));
        folder = info.path();
        baseName = info.fileName();
    } else {
        folder = manager->measurementsFolder(true);
        Utils::MakeValidFileName(name, false);
        baseName = name;
    }
    Utils::TruncateFileName(folder, baseName);
    measurementFolder = folder;
    if (baseName.isEmpty()) {
        PromptService::information(this, vltWizardTitle(), tr("The measurement name is too long."));
        ui->lineEditJobName->setFocus();
        return false;
    }
    // Only an extension the save writes is split off: every other dot belongs to the name.
    const Utils::OutputFileName file = Utils::SplitOutputFileName(baseName, Utils::ReadRecordText(t->Output_File_Name_Ext));
    baseName = file.name;
    extension = file.extension;
    // No measurement is stored over another's files: a taken name gets the next free number. A
    // measurement given on the command line is read, never rewritten: it is reported under its own
    // name while its CxF stands alone, else under a free name of its own.
    const QString givenCxf = givenMeasurement ? Utils::ReadRecordText(t->Output_File_Name) + QStringLiteral(".cxf") : QString();
    // A given measurement stays whatever fails: its caller learns which files of its report were not
    // written beside it, and the system's reason, as for any report that fails.
    const auto failedText = [&](const QString& cause) {
        if (!givenMeasurement)
            return tr("The measurement could not be saved in %1. Please check the folder and try again.")
                .arg(QDir::toNativeSeparators(folder));
        const QString report = folder + QLatin1Char('/') + baseName;
        return MissingFiles::text(givenCxf,
            {report + QStringLiteral(".bin"), report + QStringLiteral(".pdf"), report + QStringLiteral(".xml")}, cause);
    };
    const bool besideGiven = givenMeasurement
        && Utils::FilesTakingName(folder, baseName) == QStringList{QFileInfo(givenCxf).fileName()};
    // Files written before a later step fails would pass for a measurement: they go with the
    // failure, the reservation too.
    MeasurementSave save(*wizard, folder);
    if (besideGiven)
        save.take(baseName);
    else if (!takeFreeMeasurementName(save, SavedLogText, failedText))
        return false;
    const QString stem = folder + QLatin1Char('/') + baseName;
    // The report reads the CxF beside the native file: a free name gets a copy of the given one.
    QString copyError;
    if (givenMeasurement && !besideGiven && !copyGivenCxf(*manager, givenCxf, stem + QStringLiteral(".cxf"), &copyError))
        return failSave(SavedLogText + QStringLiteral(": copy of ") + givenCxf, failedText(copyError));
    // The reload gives the job a new record: nothing may hold the old one past this point.
    if (!wizard->reloadJobFromTemporaryFile(record) || !(t = job->target))
        return failSave(SavedLogText + QStringLiteral(": job reload"), failedText(QString()));
    const bool becomesReference = jobProperty(job, QStringLiteral("ReferenceType")) == QLatin1String("2")
        && jobProperty(job, QStringLiteral("VLTReferenceFile")).isEmpty();
    const int savedLab = t->Save_Lab;
    if (becomesReference)
        t->Save_Lab = 1;
    const auto restoreLab = [&] { t->Save_Lab = savedLab; };

    QString cause;
    if (!Utils::MakeFolder(folder, &cause) || !measuring->saveMeasurementBinary(folder, baseName, QStringLiteral("bin"), &cause)
        || !QFileInfo(stem + QStringLiteral(".bin")).isFile()) {
        restoreLab();
        return failSave(SavedLogText + QStringLiteral(": native file ") + stem + QStringLiteral(".bin"), failedText(cause));
    }
    // The text export of the job's own layout is a file of the measurement, and a failure fails the
    // save; the file of an outside layout, written after the job's reference, is not: whatever
    // becomes of it is told once the measurement is stored.
    std::optional<LayoutShortfall> layout;
    if (!givenMeasurement && !measuring->saveMeasurementFile(folder, baseName, extension, &layout)) {
        restoreLab();
        return failSave(SavedLogText + QStringLiteral(": text file ") + stem + QLatin1Char('.') + extension, failedText(QString()));
    }
    save.stored(stem);
    // The log tells the measurement stored as soon as it is, whatever becomes of the rest.
    writeMeasurementLog(QStringLiteral("Measurement=OK"), false);
    writeMeasurementLog(QStringLiteral("Output_File_Name=") + stem, false);
    wizard->stepValues.insert(QStringLiteral("LastMeasurement"),
        commandLine ? QDir(folder).absolutePath() + QLatin1Char('/') + baseName : baseName);
    if (!givenMeasurement)
        completeMeasurement(*measuring, layout);

    if (becomesReference) {
        restoreLab();
        if (commandLine) {
            // The file this run wrote, under the free name it took.
            job->setValue(QStringLiteral("VLTReferenceFile"), stem + QStringLiteral(".lab.") + extension);
        } else {
            const QString references = manager->vltReferencesFolder(true);
            const QString copyName = Utils::GetNextNumberedFileName(references, baseName, QStringLiteral("lab.txt"));
            if (copyName.isEmpty() || !QFile::copy(stem + QStringLiteral(".lab.txt"), references + QLatin1Char('/') + copyName))
                return failSave(SavedLogText + QStringLiteral(": reference copy of ") + stem,
                    tr("The measurement could not be copied into the references folder %1.").arg(QDir::toNativeSeparators(references)));
            job->setValue(QStringLiteral("VLTReferenceFile"), QStringLiteral("VLTReferences/") + copyName);
        }
    }
    return true;
}

bool GStepFinalizeVLT::nameNewJob(const QString& typed)
{
    if (!wizard->job)
        return false;
    QString media = typed;
    Utils::MakeValidFileName(media, false);
    QString candidate;
    if (!keepsJobName(media) && wizard->getJobsManager()) {
        candidate = printerMediaName(media);
        Utils::TruncateFileName(wizard->getJobsManager()->folder, candidate);
        // The printer's name is part of the file name too: the whole name must be a file name.
        if (candidate.isEmpty() || !Utils::IsValidFileName(candidate)) {
            PromptService::warning(this, vltWizardTitle(), tr("No special characters are allowed in job name."));
            ui->lineEditJobName->setFocus();
            return false;
        }
    }
    return nameJob(media, candidate);
}
