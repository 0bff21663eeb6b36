/*
 * Carries out the save steps of the pages derived from it, working on the wizard's current job and
 * its target record. The steps share measurementFolder and baseName: takeFreeMeasurementName() has
 * to settle baseName before the measurement is stored, and completeMeasurement() then builds its
 * paths from both. A declined job name or a failed reservation returns false with the focus back
 * in the name field.
 */
#include "wizard/GStepFinalizePrinterJob.h"

#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "foundation/RecordText.h"
#include "foundation/Utils.h"
#include "jobs/GJobsManager.h"
#include "jobs/Job.h"
#include "jobs/JobProperty.h"
#include "wizard/ChangedJobQuestion.h"
#include "wizard/ChartWizard.h"
#include "wizard/GBaseWizard.h"
#include "wizard/MeasurementSave.h"
#include "wizard/StoredMeasurementFiles.h"

#include "kandrel/records.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include <cstring>

GStepFinalizePrinterJob::GStepFinalizePrinterJob(const QString& title, GBaseWizard* wizard, QWidget* parent,
    const QString& mediaKey, const QString& printerKey)
    : GBaseStep(title, wizard, parent)
    , mediaKey(mediaKey)
    , printerKey(printerKey)
{
}

bool GStepFinalizePrinterJob::inMainWindow() const
{
    return wizard->host() != nullptr;
}

// A newly made name is written into the record with the extension "txt", so the next call finds it
// there and takes the first branch. A name too long for the field is reported with the field's
// size and still returned.
QString GStepFinalizePrinterJob::commandLineMeasurementName(bool ownFolderOnly)
{
    Job* job = wizard->job;
    ZudiruvTarget* t = job->target;
    GJobsManager* manager = wizard->getJobsManager();
    QString name = Utils::ReadRecordText(t->Output_File_Name);
    // Backslashes are turned into slashes before the folder is cut off, because QFileInfo splits
    // at them only on Windows. With ownFolderOnly set outside a command-line run, "D:\runs\chart7"
    // and an empty extension give "chart7.txt".
    if (!name.isEmpty()) {
        // A job chosen from another list keeps its measurements where its list has them.
        if (ownFolderOnly && !(manager && manager->commandLineRun))
            name = QFileInfo(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
        const QString extension = Utils::ReadRecordText(t->Output_File_Name_Ext);
        return name + QLatin1Char('.') + (extension.isEmpty() ? QStringLiteral("txt") : extension);
    }
    const QString folder = manager ? manager->measurementsFolder(true) : QString();
    name = folder + QLatin1Char('/') + GBaseWizard::makeMeasurementFileName(wizard->jobKind, job->name, wizard);
    if (Utils::WriteRecordText(t->Output_File_Name, name))
        Utils::WriteRecordText(t->Output_File_Name_Ext, QStringLiteral("txt"));
    else
        reportRunFailure(wizard, this, wizardTitle(),
                         Utils::FileNameTooLong(QDir::toNativeSeparators(name), "Output_File_Name", sizeof t->Output_File_Name),
                         false);
    return name;
}

bool GStepFinalizePrinterJob::keepsJobName(const QString& media) const
{
    return !inMainWindow() && media == jobProperty(wizard->job, mediaKey);
}

QString GStepFinalizePrinterJob::printerMediaName(const QString& media) const
{
    return jobProperty(wizard->job, printerKey) + QLatin1Char('_') + media;
}

// An empty candidate keeps the job's name without a look at the folder. Otherwise the name counts
// as taken when the manager's folder holds the candidate with ".xml"; outside the main window the
// free name is then used without asking.
bool GStepFinalizePrinterJob::nameJob(const QString& media, const QString& candidate)
{
    Job* job = wizard->job;
    GJobsManager* manager = wizard->getJobsManager();
    QString chosen = candidate.isEmpty() ? job->name : candidate;
    if (!candidate.isEmpty() && manager && QFileInfo::exists(manager->folder + QLatin1Char('/') + candidate + QStringLiteral(".xml"))) {
        chosen = Utils::GetUniqueName(manager->folder, candidate);
        if (inMainWindow()) {
            const PromptService::Message question{PromptService::Kind::Question, this,
                QCoreApplication::translate("Tessora", "Charts wizard"),
                tr("There are other jobs with the same media name. Do you accept %jn% as the new job name?")
                    .replace(QStringLiteral("%jn%"), chosen),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes};
            if (PromptService::ask(question) != QMessageBox::Yes) {
                nameEdit->setFocus();
                return false;
            }
        }
    }
    // Nothing is written to the job before this point, so a declined question leaves its media and
    // name as they were.
    job->setValue(mediaKey, media);
    job->name = chosen;
    return true;
}

bool GStepFinalizePrinterJob::takeFreeMeasurementName(MeasurementSave& save, const QString& logText,
                                                      const std::function<QString(const QString& cause)>& shownText)
{
    QString cause;
    const QString reserved = save.reserve(baseName, &cause);
    if (reserved.isEmpty())
        return failSave(logText + QStringLiteral(": no free name for ") + measurementFolder + QLatin1Char('/') + baseName,
                        shownText(cause));
    // On failure baseName keeps the wanted name; from here on it is the reserved one.
    baseName = reserved;
    return true;
}

// The result is always false, so a caller can return it directly. The page must have set nameEdit,
// which starts out null.
bool GStepFinalizePrinterJob::failSave(const QString& logText, const QString& shownText)
{
    writeErrorLog(logText);
    reportRunFailure(wizard, this, wizardTitle(), shownText);
    nameEdit->setFocus();
    return false;
}

void GStepFinalizePrinterJob::listSavedJob()
{
    GJobsManager* manager = wizard->getJobsManager();
    if (Job* job = wizard->job; manager && job) {
        // A version 3 job is listed by its .txt file, another by its .xml, under the name it has
        // now, so the job must be named and saved before this call.
        manager->addJobFile(job->folder + QLatin1Char('/') + job->name + (job->isVersion3 ? QStringLiteral(".txt") : QStringLiteral(".xml")));
    }
}

bool GStepFinalizePrinterJob::saveJobAsking()
{
    // Cleared first, so that a discard chosen at an earlier save does not carry over.
    wizard->discardJob = false;
    Job* job = wizard->job;
    if (!job)
        return false;
    if (wizard->compareJobs(wizard->chosenJob(), job, false))
        return job->save();
    switch (ChangedJobQuestion::ask(this, QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return job->save();
    case QMessageBox::Save:
        return ChangedJobQuestion::saveAs(*wizard, *job, this, [job](const QString& path) { return job->save(path); });
    default:
        // Declining to save is no failure: true lets the caller go on while discardJob marks the
        // job as dropped. A true result therefore does not prove that a file was written.
        wizard->discardJob = true;
        return true;
    }
}

bool GStepFinalizePrinterJob::completeMeasurement(MeasuringTargetExport& measuring, const std::optional<LayoutShortfall>& layout)
{
    ZudiruvTarget* t = wizard->job ? wizard->job->target : nullptr;
    if (!t)
        return false;
    return StoredMeasurementFiles::complete(*wizard, measuring, this, measurementFolder, baseName, layout,
        [&](MissingFiles::Gathered& unwritten) {
            const QByteArray savedOutput(t->Output_File_Name, sizeof t->Output_File_Name);
            // The exports go beside the native file, wherever the name sent it: exports of a file
            // that is not there would silently not be written.
            const bool written = ChartWizard::saveCIEFile(wizard, baseName,
                measurementFolder + QLatin1Char('/') + baseName + QStringLiteral(".bin"), QStringLiteral("txt"), nullptr,
                &unwritten);
            // Done whether or not the export succeeded, which is why its result is held in a
            // variable. A command-line run gets all bytes of the field back from the copy;
            // otherwise the name is emptied, and commandLineMeasurementName() would form a new
            // one.
            if (wizard->commandLineRun)
                std::memcpy(t->Output_File_Name, savedOutput.constData(), sizeof t->Output_File_Name);
            else
                t->Output_File_Name[0] = '\0';
            return written;
        });
}
