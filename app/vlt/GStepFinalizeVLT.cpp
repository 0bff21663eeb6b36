/*
 * Entering fills the page from the job's properties and its target record; leaving writes the logo
 * and export choices back first, so that the save works with what the page shows. leaveStep()
 * reports through the accepted and inputError flags and leaves the saving itself to saveResults().
 * Two questions choose the branch throughout: whether the job is new, and whether the page sits in
 * the main window or in the job dialog. The QC report page is touched only from the main window.
 */
#include "vlt/GStepFinalizeVLT.h"

#include "ui_VLTFinalize.h"

#include "jobs/JobProperty.h"

#include "chart/definition/ChartLayoutNames.h"
#include "chart/files/GStepFileSettings.h"
#include "foundation/PromptService.h"
#include "foundation/RecordText.h"
#include "foundation/Utils.h"
#include "jobs/GJobsManager.h"
#include "jobs/Job.h"
#include "reports/GStepRptQCReport.h"
#include "wizard/GBaseWizard.h"
#include "wizard/WizardHost.h"

#include "kandrel/records.h"

#include <QFileInfo>


namespace {

// For a new job, a format box whose style sheet contains this text keeps its selection:
// showFileSettings() then does not overwrite it with the record's format.
const QString TemplateMarker = QStringLiteral("\n<!---->");

QString vltWizardTitle() { return QCoreApplication::translate("GStepFinalizeVLT", "VLT wizard"); }

} // namespace

GStepFinalizeVLT::GStepFinalizeVLT(GBaseWizard* wizard, QWidget* parent)
    : GStepFinalizePrinterJob(tr("File Settings"), wizard, parent, QStringLiteral("VLTMedia"), QStringLiteral("VLTPrinter"))
    , ui(std::make_unique<Ui_VLTFinalize>())
{
    ui->setupUi(this);
    nameEdit = ui->lineEditJobName;
    ui->lineEditLogoPath->setMaximumHeight(ui->lineEditLogoPath->minimumHeight());
    connect(ui->pushButtonSelectLogo, &QPushButton::clicked, this, &GStepFinalizeVLT::OnStepFinalizeBrowseLogo);
    ui->comboBoxFileFormat->clear();
    // The order of the names matters, because DefaultChartLayout is used as an index into this
    // list.
    for (const char* name : chartLayoutNames)
        ui->comboBoxFileFormat->addItem(QString::fromLatin1(name));
    // The report design and the export choices are the job's and the template's; the page keeps
    // their values without showing them.
    ui->groupBoxReportDesign->hide();
    ui->groupBox_2->hide();
}

GStepFinalizeVLT::~GStepFinalizeVLT() = default;

QString GStepFinalizeVLT::wizardTitle() const
{
    return vltWizardTitle();
}

bool GStepFinalizeVLT::isNewJob() const
{
    return !wizard->jobSelected;
}

void GStepFinalizeVLT::enterStep()
{
    ui->lineEditToleranceOk->setText(QStringLiteral("OK"));
    ui->lineEditToleranceWarning->setText(QStringLiteral("Warning"));
    ui->lineEditToleranceError->setText(QStringLiteral("Error"));

    Job* job = wizard->job;
    QString logo = jobProperty(job, QStringLiteral("LogoPath"));
    // A stored logo whose file is gone gives way to the data folder's logo.png, and without that
    // the field stays empty. Since leaving stores the field's text, the job then takes over the
    // replacement.
    if (logo.isEmpty() || !QFileInfo(logo).isFile())
        logo = Utils::GetDataFolder() + QStringLiteral("/logo.png");
    logoPath = QFileInfo(logo).isFile() ? QFileInfo(logo).absoluteFilePath() : QString();
    ui->lineEditLogoPath->setText(logoPath);

    const bool newJob = isNewJob();
    ui->groupBox->setTitle(newJob ? tr("Job name") : tr("Measurement name"));
    if (newJob)
        ui->lineEditJobName->setFocus();

    ZudiruvTarget* t = job ? job->target : nullptr;
    if (newJob) {
        ui->lineEditJobName->setText(jobProperty(job, QStringLiteral("VLTMedia")));
        ui->lineEditJobName->selectAll();
    } else if (wizard->commandLineRun && t) {
        // Only the job named on the command line may send its measurement into a folder of its own.
        ui->lineEditJobName->setText(commandLineMeasurementName(true));
    } else if (job) {
        ui->lineEditJobName->setText(GBaseWizard::makeMeasurementFileName(wizard->jobKind, job->name, wizard));
    }
    showFileSettings();

    if (newJob || !inMainWindow())
        return;
    const StepKind reportPage = StepKind::QcReport;
    if (jobProperty(job, QStringLiteral("ReferenceType")).toInt() == 2 && jobProperty(job, QStringLiteral("VLTReferenceFile")).isEmpty()) {
        // This measurement becomes the reference: there is nothing to judge it against.
        wizard->setStepModeMask(reportPage, 0);
    } else if (!wizard->commandLineRun) {
        // A command-line run with a reference to judge against keeps the mask it has; a one-click
        // run sets two mode bits, any other run just the current mode's.
        wizard->setStepModeMask(reportPage, wizard->oneClickRun ? GBaseWizard::OneClick | GBaseWizard::AdvancedJob
                                                                : wizard->currentModeBit());
    }
    wizard->updateStepVisibility();
}

void GStepFinalizeVLT::showFileSettings()
{
    ZudiruvTarget* t = wizard->job ? wizard->job->target : nullptr;
    if (!t)
        return;
    GStepFileSettings::showExportKinds(*t, exportChoices());
    const QString format = Utils::ReadRecordText(t->File_Format);
    const int index = ui->comboBoxFileFormat->findText(format, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A stored job with an unknown format gets the default in both the box and the record, so the
    // two agree. For a new job an unknown format changes neither.
    if (!isNewJob()) {
        if (index >= 0) {
            ui->comboBoxFileFormat->setCurrentIndex(index);
        } else {
            ui->comboBoxFileFormat->setCurrentIndex(DefaultChartLayout);
            Utils::WriteRecordText(t->File_Format, ui->comboBoxFileFormat->currentText());
        }
    } else if (index >= 0 && !ui->comboBoxFileFormat->styleSheet().contains(TemplateMarker)) {
        ui->comboBoxFileFormat->setCurrentIndex(index);
    }
}

void GStepFinalizeVLT::loadFromTemplate()
{
    GStepFileSettings::loadExportChoicesFromTemplate(wizard, exportChoices());
}

GStepFileSettings::ExportChoices GStepFinalizeVLT::exportChoices() const
{
    // Showing, loading and storing all take their widgets from here, so they work on the same five
    // controls.
    return {ui->comboBoxFileFormat, ui->checkBoxSaveSpectralValues, ui->checkBoxSaveLabValues, ui->checkBoxSaveXYZValues,
        ui->checkBoxSaveDensity};
}

bool GStepFinalizeVLT::storeFileSettings()
{
    if (!GStepFileSettings::storeExportChoices(wizard, exportChoices()))
        return false;
    if (inMainWindow())
        GStepFileSettings::passExportChoicesToMeasuring(wizard);
    return true;
}

void GStepFinalizeVLT::leaveStep()
{
    accepted = false;
    inputError = false;
    if (wizard->job)
        wizard->job->setValue(QStringLiteral("LogoPath"), ui->lineEditLogoPath->text());
    // A failed store holds the user only on the way forward; going back is still allowed.
    if (!storeFileSettings()) {
        accepted = wizard->lastMoveBackward;
        return;
    }
    // Going back keeps the logo and export choices just stored, but neither checks the name nor
    // saves a measurement or job.
    if (wizard->lastMoveBackward) {
        accepted = true;
        return;
    }
    const QString name = ui->lineEditJobName->text().trimmed();
    // Only the dialog refuses a bad name here; in the main window the save turns the name into a
    // valid one itself.
    if (!inMainWindow() && !Utils::IsValidFileName(name)) {
        PromptService::warning(this, QCoreApplication::translate("Tessora", "Tessora"), tr("No special characters are allowed in job name."));
        inputError = true;
        return;
    }
    // Saving a measurement reloads the job and replaces its target record, so a record pointer
    // taken before this call must not be used after it.
    const bool saved = saveResults();
    if (!inMainWindow()) {
        // The job dialog keeps itself open on a refusal and saves the job itself on OK.
        accepted = saved;
        inputError = !saved;
        return;
    }
    if (saved) {
        GJobsManager* manager = wizard->getJobsManager();
        // One-click runs and measurements given from outside finish without a message to confirm.
        if (!(manager && manager->givenMeasurement) && !wizard->oneClickRun)
            PromptService::information(this, vltWizardTitle(),
                isNewJob() ? tr("Job successfully saved.") : tr("Measurement successfully saved."));
        accepted = true;
        listSavedJob();
    }
    // This runs after a failed save too, where accepted is still false. The logo comes from the
    // field and not from this page's logoPath, which keeps the file found on entering even after
    // another is chosen.
    if (auto* report = dynamic_cast<GStepRptQCReport*>(wizard->findStep(StepKind::QcReport))) {
        report->logoPath = ui->lineEditLogoPath->text();
        report->okText = ui->lineEditToleranceOk->text();
        report->warningText = ui->lineEditToleranceWarning->text();
        report->errorText = ui->lineEditToleranceError->text();
    }
}

void GStepFinalizeVLT::OnStepFinalizeBrowseLogo()
{
    const QString chosen = PromptService::getOpenFileName(
        {this, tr("Select logo file ..."), Utils::GetDataFolder(), tr("PNG (*.png);;All files (*.*)"), PromptService::FileDialog::Open});
    // An empty choice or one that is no file leaves the field as it was; the job gets a new path
    // only on leaving.
    if (!chosen.isEmpty() && QFileInfo(chosen).isFile())
        ui->lineEditLogoPath->setText(chosen);
}
