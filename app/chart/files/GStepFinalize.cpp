/*
 * Shows where the last save went and how well it repeats, then saves the job on the way out.
 * Entering the page takes the path of the last save from the file settings step, looks for its CIE
 * export and, when that exists, shows the path with a light computed from it; outside the debug
 * mode the .bin file beside it is then removed. Leaving forwards with a selected job goes through
 * saveJobOnLeave(), whose answer becomes accepted and so decides whether the page may be left.
 * Both folder buttons use one replaceable opener that is shared by the whole program.
 */
#include "chart/files/GStepFinalize.h"

#include "ui_GStepFinalize.h"

#include "chart/files/GStepFileSettings.h"
#include "evaluation/core/MScore.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "jobs/GJobsManager.h"
#include "jobs/Job.h"
#include "wizard/ChangedJobQuestion.h"
#include "wizard/GBaseWizard.h"
#include "wizard/WizardHost.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>

#include <cmath>

namespace {

GStepFinalize::UrlOpener& urlOpener()
{
    // Created on the first call and handed out by reference, so setUrlOpener() replaces it for
    // every page object at once.
    static GStepFinalize::UrlOpener opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return opener;
}

// The saved file's path with its extension replaced.
QString withExtension(const QString& savedFile, const QString& extension)
{
    // The dot is kept by the + 1: "a/b.cxf" with "CIE" gives "a/b.CIE". A name without a dot, also
    // an empty one, gives the bare extension "CIE", so callers must test for an empty name
    // themselves.
    return savedFile.left(savedFile.lastIndexOf(QLatin1Char('.')) + 1) + extension;
}

// The .CIE export of the saved file, matched ignoring case: the writer may have left ".cie".
QString cieExport(const QString& savedFile)
{
    const QString wanted = withExtension(savedFile, QStringLiteral("CIE"));
    if (QFileInfo::exists(wanted))
        return wanted;
    const QFileInfo info(wanted);
    const QString found = Utils::ExistingFileNoCase(info.path(), info.fileName());
    // With no match the wanted path is still returned; the caller has to test whether it exists.
    return found.isEmpty() ? wanted : found;
}

} // namespace

QString GStepFinalize::pageTitle()
{
    return tr("Finalize");
}

GStepFinalize::GStepFinalize(GBaseWizard* wizard)
    : GBaseStep(pageTitle(), wizard)
    , ui(std::make_unique<Ui_ChartStep_Finalize>())
{
    ui->setupUi(this);
    connect(ui->buttonmeasurements, &QToolButton::clicked, this, &GStepFinalize::OpenMeasFolder);
    connect(ui->buttonProfiles, &QToolButton::clicked, this, &GStepFinalize::OpenProfilesFolder);
}

GStepFinalize::~GStepFinalize() = default;

void GStepFinalize::setUrlOpener(UrlOpener opener)
{
    urlOpener() = std::move(opener);
}

GStepFinalize::Light GStepFinalize::lightForFile(const QString& path)
{
    MScoreResult result;
    computeMScore(&result, QFile::encodeName(path).constData());
    if (!result.hasRGB && !result.hasCMYK)
        return Light::Green;
    // Both limits belong to the better colour: 5.0 is still green and 15.0 still yellow.
    if (result.dE_avg <= 5.0)
        return Light::Green;
    if (result.dE_avg <= 15.0)
        return Light::Yellow;
    return Light::Red; // also a difference that is not a number
}

QString GStepFinalize::profilesFolder()
{
    const QString own = QDir::homePath() + QStringLiteral("/.local/share/icc");
    return QFileInfo(own).isDir() ? own : QStringLiteral("/usr/share/color/icc");
}

void GStepFinalize::showLight(Light light)
{
    shownLight = light;
    // The order must follow enum Light, whose value is the index here.
    static const char* const pictures[] = {":/ChartsWizard/Images/light_green.png", ":/ChartsWizard/Images/light_yellow.png",
        ":/ChartsWizard/Images/light_red.png"};
    ui->labelLight->setPixmap(QPixmap(QString::fromLatin1(pictures[static_cast<int>(light)])));
}

void GStepFinalize::enterStep()
{
    // Without a file settings step the saved path stays empty, and the light and both labels are
    // hidden below.
    auto* files = dynamic_cast<GStepFileSettings*>(wizard->findStep(StepKind::FileSettings));
    const bool incomplete = files && files->lastSaveIncomplete;
    ui->labelFileInfo->setText(incomplete ? tr("Incomplete measurement: not every patch was measured. Measuring data "
                                               "saved in file:")
                                          : tr("Measuring data saved in file:"));
    ui->labelCloudFileUploadStatus->clear();
    const QString savedFile = files ? files->lastSavedFile : QString();
    const QString path = cieExport(savedFile);
    ui->labelFilePath->setText(path);

    // An empty name has become the relative path "CIE" by now, which could match a file in the
    // working directory, hence the separate test.
    const bool exported = !savedFile.isEmpty() && QFileInfo::exists(path);
    ui->labelLight->setVisible(exported);
    ui->labelFileInfo->setVisible(exported);
    ui->labelFilePath->setVisible(exported);
    // An incomplete save is red whatever its file says, so the file is not evaluated at all. With
    // nothing exported, shownLight keeps its former value.
    if (exported)
        showLight(incomplete ? Light::Red : lightForFile(path));

    // The native file is kept only in the debug mode, and only removed once its exports exist:
    // without them it is the one copy of the measurement.
    const WizardHost* host = wizard->host();
    // A missing host counts as not being in the debug mode.
    if (exported && !(host && host->debugMode()))
        QFile::remove(withExtension(savedFile, QStringLiteral("bin")));
}

void GStepFinalize::runOneClick()
{
    wizard->oneClickRun = false;
    wizard->updateStepVisibility();
    enableNavigation();
}

void GStepFinalize::leaveStep()
{
    // Going back, or having no selected job, lets the page go without a save or a question.
    accepted = wizard->jobSelected && !wizard->lastMoveBackward ? saveJobOnLeave() : true;
}

bool GStepFinalize::saveJobOnLeave()
{
    // Reset first, so that an earlier answer of No does not discard the job on this attempt.
    wizard->discardJob = false;
    Job* job = wizard->job;
    if (!job)
        return true;
    // A true result counts as unchanged: the job is saved without asking.
    if (wizard->compareJobs(wizard->selectedJob, job, false)) {
        job->save();
        return true;
    }
    switch (ChangedJobQuestion::ask(nullptr, QMessageBox::NoButton)) {
    case QMessageBox::Yes:
        job->save();
        return true;
    case QMessageBox::Save:
        // The page is left only if saving under the other name succeeds.
        return ChangedJobQuestion::saveAs(*wizard, *job, nullptr, [job](const QString& path) { return job->save(path); });
    case QMessageBox::No:
        // A job of this kind cannot be discarded here: No keeps the user on the page.
        if (job->kind == 2)
            return false;
        wizard->discardJob = true;
        return true;
    // Another answer leaves the page without saving and without marking the job as discarded.
    default:
        return true;
    }
}

void GStepFinalize::OpenMeasFolder()
{
    auto* files = dynamic_cast<GStepFileSettings*>(wizard->findStep(StepKind::FileSettings));
    const QString folder = files ? files->measurementFolder : QString();
    urlOpener()(QUrl(folder.startsWith(QLatin1String("//")) ? QStringLiteral("file:") + folder : QStringLiteral("file://") + folder));
}

void GStepFinalize::OpenProfilesFolder()
{
    urlOpener()(QUrl::fromLocalFile(profilesFolder()));
}

void GStepFinalize::updateFileUploadLabel(const bool& uploaded)
{
    ui->labelCloudFileUploadStatus->setText(uploaded
            ? tr("Measurement has been uploaded to cloud succesfully")
            : tr("Measurement has not been uploaded to cloud(due to either incorrect number of patches or invalid measurements)"));
}
