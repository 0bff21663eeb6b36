/*
 * Closes the spot wizard by storing the job and the measured spots. Without a wizard host the page
 * only edits the job's name; otherwise a job that is already selected is saved on entering, and a
 * new one on leaving. Both go through finalizeStepCompleted(), which parks the instrument and
 * picks the command-line, selected-job or new-job road. saveMeasurement() copies the spots of the
 * measuring page into its record, has that page export them and frees the rows again. savedOnEnter
 * and the job's spotMeasurementsPending carry the outcome from one attempt to the next, so a retry
 * repeats only what is still open.
 */
#include "spot/GStepSpotFinalize.h"

#include "ui_SpotFinalize.h"

#include "spot/GStepManualMeasure.h"
#include "spot/GStepViewMeasurement.h"

#include "wizard/ChangedJobQuestion.h"
#include "wizard/GBaseWizard.h"
#include "wizard/InstrumentParking.h"
#include "wizard/MeasurementSave.h"
#include "wizard/WizardHost.h"

#include "evaluation/TargetUtil.h"
#include "jobs/GJobsManager.h"
#include "jobs/Job.h"

#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "foundation/RecordText.h"
#include "foundation/Utils.h"

#include "kandrel/target.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

#include <cstring>
#include <exception>

namespace {

// Hands out a reference to the one writer shared by all pages, so that setJobWriter() can replace
// it in place.
GStepSpotFinalize::JobWriter& jobWriter()
{
    static GStepSpotFinalize::JobWriter writer = [](Job& job, const QString& path) { return job.save(path); };
    return writer;
}

GStepSpotFinalize::UrlOpener& urlOpener()
{
    static GStepSpotFinalize::UrlOpener opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return opener;
}

QString spotWizardTitle()
{
    return GStepSpotFinalize::tr("Spot wizard");
}

// Whether `path` is `root` or lies below it (both absolute and clean).
bool liesUnder(const QString& path, const QString& root)
{
    // An empty root would turn into the prefix "/" below, and every absolute path would count as
    // lying under it.
    if (root.isEmpty())
        return false;
    const QString base = QDir::cleanPath(root);
    // The slash ends the prefix at a folder boundary: with the root /data/jobs, /data/jobs/a
    // matches but /data/jobs2 does not. A root that already ends in a slash, such as "/", gets no
    // second one.
    return path == base || path.startsWith(base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/'));
}

// The folder with its links resolved as far as it exists, the rest appended: a link inside the
// allowed folders must not lead out of them.
QString resolvedFolder(const QString& folder)
{
    QString existing = QDir::cleanPath(folder);
    QString rest;
    // Moves trailing parts into `rest` until an existing folder is left. For /data/new/sub where
    // only /data exists, `rest` grows from "/sub" to "/new/sub" and `existing` ends as /data.
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const qsizetype cut = existing.lastIndexOf(QLatin1Char('/'));
        // No parent is left to try, so there are no links to resolve and the cleaned path is
        // returned as it is.
        if (cut <= 0)
            return QDir::cleanPath(folder);
        rest = existing.mid(cut) + rest;
        existing.truncate(cut);
    }
    // canonicalFilePath() is empty when the folder cannot be resolved; the unresolved name then
    // stands in, so that `rest` is not left as a path of its own.
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + rest);
}

} // namespace

GStepSpotFinalize::GStepSpotFinalize(GBaseWizard* wizard, QWidget* parent)
    : GBaseStep(tr("Finalize"), wizard, parent)
    , ui(std::make_unique<Ui_SpotFinalize>())
{
    ui->setupUi(this);
    connect(ui->buttonmeasurements, &QToolButton::clicked, this, &GStepSpotFinalize::OpenMeasFolder);
}

GStepSpotFinalize::~GStepSpotFinalize() = default;

// An empty function brings back the default writer, because calling an empty std::function in
// writeJob() would throw.
void GStepSpotFinalize::setJobWriter(JobWriter writer)
{
    jobWriter() = writer ? std::move(writer) : [](Job& job, const QString& path) { return job.save(path); };
}

void GStepSpotFinalize::setUrlOpener(UrlOpener opener)
{
    urlOpener() = opener ? std::move(opener) : [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

void GStepSpotFinalize::enterStep()
{
    // The page can be entered more than once, and the result of an earlier visit must not count
    // for this one.
    savedOnEnter = false;
    if (inJobDialog()) {
        showJobNameForEditing();
        return;
    }
    const bool selected = wizard->jobSelected;
    ui->groupBox->setTitle(selected ? tr("File name") : tr("Job name"));
    ui->groupBox->setVisible(!selected);
    ui->labelFileInfo->hide();
    ui->labelFilePath->clear();
    ui->labelFilePath->hide();
    ui->buttonmeasurements->setVisible(selected);

    Job* job = wizard->job;
    GJobsManager* manager = wizard->getJobsManager();
    QString name;
    // A command-line run takes its output name from the job's record. When that is empty, the
    // measurements folder plus the job's name is used and written back to the record with the
    // extension txt.
    if (wizard->commandLineRun && job && job->target) {
        name = Utils::ReadRecordText(job->target->Output_File_Name);
        if (name.isEmpty() && manager) {
            name = manager->measurementsFolder(true) + QLatin1Char('/') + job->name;
            // A path that does not fit the field is refused when the measurement is saved; it is
            // never cut to another path.
            if (Utils::WriteRecordText(job->target->Output_File_Name, name))
                Utils::WriteRecordText(job->target->Output_File_Name_Ext, QStringLiteral("txt"));
        }
    } else if (selected && job) {
        name = job->name;
    } else if (manager) {
        name = Utils::GetUniqueName(manager->folder, tr("jobname"));
    }
    // Must be set before the save below: finalizeStepCompleted() reads the name back from this
    // field even while its group is hidden. In a command-line run the text may be a whole path.
    ui->lineEditJobName->setText(name);

    if (selected) {
        bool saved = false;
        finalizeStepCompleted(&saved);
        savedOnEnter = saved;
        if (!saved)
            writeMeasurementLog(QStringLiteral("Measurement=Failed"), false);
    }
}

void GStepSpotFinalize::showJobNameForEditing()
{
    ui->groupBox->setTitle(tr("Job name"));
    ui->groupBox->show();
    ui->labelFileInfo->hide();
    ui->labelFilePath->clear();
    ui->labelFilePath->hide();
    ui->buttonmeasurements->hide();
    ui->lineEditJobName->setText(wizard->job ? wizard->job->name : QString());
}

// Returns the trimmed name. An empty result means the user has already been warned, so callers
// just stop without a message of their own.
QString GStepSpotFinalize::typedJobName()
{
    const QString name = ui->lineEditJobName->text().trimmed();
    if (name.isEmpty()) {
        PromptService::warning(this, spotWizardTitle(), tr("Please enter a job name."));
        ui->lineEditJobName->setFocus();
    }
    return name;
}

bool GStepSpotFinalize::storeJobNameForEditing()
{
    QString name = typedJobName();
    Job* job = wizard->job;
    if (name.isEmpty() || !job)
        return false;
    // The same name the new-job road would save under; the job button checks it against the
    // other jobs and saves or renames the job once the dialog is accepted.
    GJobsManager* manager = wizard->getJobsManager();
    Utils::MakeValidFileName(name, false);
    Utils::TruncateFileName(manager ? manager->folder : job->folder, name);
    // Only the job in memory changes here; no file is touched.
    job->name = name;
    if (job->target)
        job->target->Spot_Measurement = 1;
    return true;
}

// A missing host is what marks the job dialog. enterStep() and leaveStep() ask this first, so none
// of the saving roads run there.
bool GStepSpotFinalize::inJobDialog() const
{
    return wizard->host() == nullptr;
}

// The outcome goes to the wizard through `accepted`, which becomes true only when the page may be
// left; in the job dialog `inputError` is set as its opposite.
void GStepSpotFinalize::leaveStep()
{
    if (inJobDialog()) {
        inputError = !storeJobNameForEditing();
        accepted = !inputError;
        return;
    }
    // Going back needs no save and must not be held up by an empty name.
    if (wizard->lastMoveBackward) {
        accepted = true;
        return;
    }
    if (wizard->jobSelected) {
        // Saved on entering; a save that failed is tried again before the page is left, except in a
        // command-line run, which ended with the failure.
        if (!savedOnEnter && !wizard->commandLineRun) {
            bool saved = false;
            finalizeStepCompleted(&saved);
            savedOnEnter = saved;
        }
        accepted = savedOnEnter;
        return;
    }
    // Stays false through the save, so an empty name, a refused overwrite or a failed write keeps
    // the user on the page.
    accepted = false;
    bool saved = false;
    if (!finalizeStepCompleted(&saved))
        return;
    if (saved)
        PromptService::information(this, spotWizardTitle(), tr("Job successfully saved."));
    accepted = true;
    GJobsManager* manager = wizard->getJobsManager();
    Job* job = wizard->job;
    if (saved && manager && job) {
        // saveNewJob() has set the job's name and folder by now, so this rebuilds the path:
        // "Spots" in /jobs gives /jobs/Spots.xml. The existence check below keeps a path without a
        // file from being added.
        const QString file = (job->folder.isEmpty() ? manager->folder : job->folder) + QLatin1Char('/') + job->name
            + (job->isVersion3 ? QStringLiteral(".txt") : QStringLiteral(".xml"));
        if (QFileInfo::exists(file))
            manager->addJobFile(file);
    }
}

// The return value and *saved agree on each road: both are true after a complete save and both
// false otherwise. Exceptions from the roads end here as a reported failure, so enterStep() and
// leaveStep() need no handling of their own.
bool GStepSpotFinalize::finalizeStepCompleted(bool* saved)
{
    *saved = false;
    try {
        // Parking comes before the name check, so the unit is parked even when the save is then
        // refused.
        if (WizardHost* host = wizard->host())
            parkInstrument(host->connectedInstrument());

        const QString name = typedJobName();
        Job* job = wizard->job;
        if (name.isEmpty() || !job)
            return false;
        if (job->target)
            job->target->Spot_Measurement = 1;

        if (wizard->jobSelected) {
            // A command-line run stores the measurement only and does not go through writeJob().
            // The name is passed on unchanged because it may be a path.
            if (wizard->commandLineRun) {
                if (!saveMeasurement(name))
                    return false;
            } else if (!saveJobWithPrompt()) {
                return false;
            }
            *saved = true;
            return true;
        }
        return saveNewJob(name, saved);
    } catch (const std::exception& error) {
        writeErrorLog(QStringLiteral("Error: SpotWizard::FinalizeStepCompleted ") + QString::fromLocal8Bit(error.what()));
    } catch (...) {
        writeErrorLog(QStringLiteral("Error: SpotWizard::FinalizeStepCompleted"));
    }
    // Nothing half written counts as saved: the page stays and the user can try again.
    *saved = false;
    reportSaveFailure(tr("The job could not be saved."), true);
    return false;
}

bool GStepSpotFinalize::saveNewJob(QString name, bool* saved)
{
    Job* job = wizard->job;
    GJobsManager* manager = wizard->getJobsManager();
    const QString folder = manager ? manager->folder : job->folder;
    Utils::MakeValidFileName(name, false);
    Utils::TruncateFileName(folder, name);
    // The job is written without a patch layout: no patches, on a single page.
    if (ZudiruvTarget* t = job->target) {
        t->Patches_X = 0;
        t->Number_of_Patches = 0;
        t->Number_of_Pages = 1;
        t->Target_Size_X = 20.0;
        t->Target_Size_Y = 20.0;
    }
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".xml");
    if (QFileInfo::exists(path)) {
        const auto answer = PromptService::ask({PromptService::Kind::Warning, this, spotWizardTitle(),
            tr("Job name already exists, do you want to overwrite?"), QMessageBox::Yes | QMessageBox::No,
            QMessageBox::No});
        // Declining is no error: nothing has been changed in the job's name or folder yet, and the
        // focus invites another name.
        if (answer != QMessageBox::Yes) {
            ui->lineEditJobName->setFocus();
            return false;
        }
    }
    // The name has to be in the job before writing so that the file carries it. A failed write
    // puts the old one back, and the folder is taken over only after success.
    const QString previousName = job->name;
    job->name = name;
    if (!writeJob(*job, path)) {
        job->name = previousName;
        return false;
    }
    job->folder = folder;
    *saved = true;
    return true;
}

// An empty path stands for the job's own file. The writer receives it empty; job.filePath() is
// looked up only for the message.
bool GStepSpotFinalize::writeJob(Job& job, const QString& path)
{
    if (jobWriter()(job, path))
        return true;
    const QString shown = path.isEmpty() ? job.filePath() : path;
    writeErrorLog(QStringLiteral("Error: the job could not be written to ") + shown);
    // The line above has already logged the failure with its path, so `true` prevents a second log
    // entry.
    reportSaveFailure(tr("The job could not be written to %1.").arg(shown), true);
    return false;
}

// Also returns true when no spots are waiting, so callers can chain it with writeJob().
bool GStepSpotFinalize::saveMeasurementWhenDue()
{
    Job* job = wizard->job;
    if (!(wizard->selectedJob && wizard->selectedJob->target && job && job->spotMeasurementsPending))
        return true;
    if (!saveMeasurement(job->name))
        return false;
    // Cleared only after a successful save. If the measurement fails, the next attempt writes it
    // again; if only the job file fails afterwards, the retry skips the measurement.
    job->spotMeasurementsPending = false;
    return true;
}

bool GStepSpotFinalize::saveJobWithPrompt()
{
    // Reset on each attempt, since a retry may be answered differently from the time before.
    wizard->discardJob = false;
    Job* job = wizard->job;
    if (!job)
        return false;
    // The measurement goes first here and in the cases below: when it fails, && stops before the
    // job file is written.
    if (wizard->commandLineRun || wizard->compareJobs(wizard->selectedJob, job, false))
        return saveMeasurementWhenDue() && writeJob(*job, QString());

    switch (ChangedJobQuestion::ask(nullptr, QMessageBox::NoButton)) {
    case QMessageBox::Yes:
        if (!saveMeasurementWhenDue() || !writeJob(*job, QString()))
            return false;
        return true;
    case QMessageBox::Save:
        // The save is passed as a callback because the path is not known until saveAs() supplies
        // it.
        return ChangedJobQuestion::saveAs(*wizard, *job, this,
            [&](const QString& path) { return saveMeasurementWhenDue() && writeJob(*job, path); });
    case QMessageBox::No:
        // The job file keeps its settings; the spots measured with them are kept all the same.
        wizard->discardJob = true;
        return job->kind != Utils::SpotKind || saveMeasurementWhenDue();
    default:
        // Closed without an answer: nothing is decided, so nothing is saved or dropped.
        return false;
    }
}

// Finds the page whose spots are saved. A visible manual page wins wherever it stands in the
// order; the first visible view page is only the fallback, so the loop runs on after finding one.
// Hidden pages are skipped, and null makes saveMeasurement() succeed with nothing to write.
GSpotBaseMeasurement* GStepSpotFinalize::measuringPage() const
{
    GSpotBaseMeasurement* view = nullptr;
    for (int i = 0; i < wizard->stepCount(); ++i) {
        GBaseStep* page = wizard->stepAt(i);
        if (!wizard->isStepVisible(page))
            continue;
        if (auto* manual = dynamic_cast<GStepManualMeasure*>(page))
            return manual;
        if (!view)
            view = dynamic_cast<GStepViewMeasurement*>(page);
    }
    return view;
}

// `logged` tells that the caller has written its own log line already.
void GStepSpotFinalize::reportSaveFailure(const QString& text, bool logged)
{
    if (!logged)
        writeErrorLog(text);
    reportRunFailure(wizard, this, spotWizardTitle(), text);
}

// Returns the resolved path, or an empty string once the refusal has been reported. A relative
// path starts at the job's folder: "out/m1" for a job in /jobs/a becomes /jobs/a/out/m1.
QString GStepSpotFinalize::allowedCommandLinePath(const QString& path)
{
    Job* job = wizard->job;
    const QString jobFolder = job ? job->folder : QString();
    const QString absolute = QDir::isAbsolutePath(path) ? path : jobFolder + QLatin1Char('/') + path;
    // Tested on the path as given, because cleanPath() below folds ".." away by text alone,
    // without regard to links.
    const bool climbs = QDir::fromNativeSeparators(path).split(QLatin1Char('/')).contains(QStringLiteral(".."));
    const QFileInfo info(QDir::cleanPath(absolute));
    const QString resolved = resolvedFolder(info.path()) + QLatin1Char('/') + info.fileName();
    // The roots are resolved the same way as the path; otherwise a data folder reached through a
    // link would not match its own contents.
    const bool inside = liesUnder(resolved, resolvedFolder(Utils::GetDataFolder()))
        || (!jobFolder.isEmpty() && liesUnder(resolved, resolvedFolder(jobFolder)));
    if (!climbs && inside)
        return resolved;
    reportSaveFailure(tr("The output file %1 lies outside the data folder and the job's folder; nothing was saved.").arg(path), false);
    return {};
}

// A value with a slash or backslash names folder and file; a plain name goes into the measurements
// folder. Having no measuring page or no record counts as success, since there is nothing to
// store.
bool GStepSpotFinalize::saveMeasurement(const QString& nameOrPath)
{
    GSpotBaseMeasurement* page = measuringPage();
    if (!page)
        return true;
    Job* job = wizard->job;
    ZudiruvTarget* spots = page->spotTarget();
    if (!spots)
        return true;

    const auto& list = page->spotList();
    const int count = int(list.size());
    // The spots form a single column: three spots give one by three patches, filled below as
    // Row_Table[0][0] to Row_Table[2][0]. These sizes must stand before Zudiruv_InitTarget() is
    // called; with no spots the call is left out.
    spots->Patches_X = 1;
    spots->Patches_Y = count;
    spots->Number_of_Patches = count;
    spots->Number_of_Pages = 1;
    if (count > 0 && !Zudiruv_InitTarget(spots)) {
        reportSaveFailure(tr("There is not enough memory to save the spot measurement."), false);
        return false;
    }
    // The page counts from zero and the record from one, so index 2 is stored as 3.
    spots->Reference_Patch = page->referencePatchIndex() + 1;
    spots->Named_Samples = 1;
    for (int i = 0; i < count; ++i) {
        // The default name must be assigned before the copy, or the row would go out without it.
        page->assignDefaultName(list[std::size_t(i)].get());
        std::memcpy(&spots->Row_Table[i][0], list[std::size_t(i)].get(), sizeof(ZudiruvData));
    }
    // The rows go with the record whatever happens below.
    struct RowRelease {
        // Being a local object, it frees the rows on each return below and on an exception, but
        // not before the reload and the exports have used them.
        ZudiruvTarget* record;
        ~RowRelease()
        {
            if (record->Row_Table)
                Zudiruv_FreeTarget(record);
        }
    } release{spots};

    if (job && job->target)
        job->target->Reference_Patch = spots->Reference_Patch;
    wizard->reloadJobFromTemporaryFile(spots);

    QString extension = QStringLiteral("txt");
    // The extension of the job's record counts only in a command-line run and only when it is not
    // empty; otherwise txt stays.
    if (wizard->commandLineRun && job && job->target && job->target->Output_File_Name_Ext[0])
        extension = Utils::ReadRecordText(job->target->Output_File_Name_Ext);

    QString folder;
    QString file;
    if (nameOrPath.contains(QLatin1Char('/')) || nameOrPath.contains(QLatin1Char('\\'))) {
        QString path = QDir::fromNativeSeparators(nameOrPath);
        Utils::MakeValidFileName(path, true);
        if (wizard->commandLineRun) {
            // Only command-line paths are confined to the allowed folders. An empty result has
            // already been reported.
            path = allowedCommandLinePath(path);
            if (path.isEmpty())
                return false;
        }
        const QFileInfo info(path);
        folder = info.path();
        file = info.fileName();
        Utils::TruncateFileName(folder, file);
        // Runs after the path check, so a refused path leaves no new folders behind.
        QDir().mkpath(folder);
    } else {
        file = nameOrPath;
        Utils::MakeValidFileName(file, false);
        GJobsManager* manager = wizard->getJobsManager();
        folder = manager ? manager->measurementsFolder(true) : QString();
        Utils::TruncateFileName(folder, file);
    }

    MeasurementSave save(*wizard, folder);
    // take() precedes the export and stored() follows only after success, so a failed export
    // returns without stored().
    save.take(file);
    const WizardHost* host = wizard->host();
    bool written = page->saveSpotExports(folder, file, extension);
    // In debug mode a binary copy is written too, and its failure fails the whole save.
    if (written && host && host->debugMode())
        written = TargetUtil::saveMeasurement(folder, file, QStringLiteral("bin"), spots);
    if (!written) {
        reportSaveFailure(tr("The spot measurement could not be saved in %1.").arg(folder), false);
        return false;
    }

    ui->labelFilePath->setText(folder + QLatin1Char('/') + file);
    ui->labelFileInfo->show();
    ui->labelFilePath->show();
    writeMeasurementLog(QStringLiteral("Measurement=OK"), false);
    save.stored(folder + QLatin1Char('/') + file);
    // The log names the file with its extension, for example /m/Spots.txt, while the label on the
    // page shows /m/Spots.
    writeMeasurementLog(QStringLiteral("Output_File_Name=") + folder + QLatin1Char('/') + file + QLatin1Char('.') + extension, false);
    return true;
}

void GStepSpotFinalize::OpenMeasFolder()
{
    GJobsManager* manager = wizard->getJobsManager();
    if (!manager)
        return;
    urlOpener()(QUrl::fromLocalFile(manager->measurementsFolder(true)));
}
