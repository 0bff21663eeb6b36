/*
 * Moves the settings of a measurement's storage between the job's record and the form. On entry
 * the record fills the form, with different name proposals for a selected job, a command-line run
 * and a new job; storeSettings writes the form back and, with a main window, passes the export
 * choices on to the measuring step's record. A template writes its fixed value kinds straight into
 * the record, so a tick shows them only once the form is filled from it again. The cloud client
 * comes from the host or, failing that, is created here on a thread of its own, which the
 * destructor ends.
 */
#include "chart/files/GStepFileSettings.h"

#include "ui_GStepFileSettings.h"

#include "chart/definition/ChartLayoutNames.h"
#include "chart/definition/ChartPageText.h"
#include "foundation/PromptService.h"
#include "foundation/RecordText.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "jobs/ChartTemplate.h"
#include "jobs/GJobsManager.h"
#include "jobs/Job.h"
#include "wizard/GBaseWizard.h"
#include "wizard/MeasurementFileName.h"
#include "wizard/MeasuringTargetExport.h"
#include "wizard/WizardHost.h"

#include "kandrel/records.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstring>

QString GStepFileSettings::pageTitle()
{
    return tr("File Settings");
}

GStepFileSettings::GStepFileSettings(GBaseWizard* wizard)
    : GBaseStep(pageTitle(), wizard)
    , ui(std::make_unique<Ui_ChartStep_FileSettings>())
{
    ui->setupUi(this);
    const WizardHost* host = wizard->host();
    hasMainWindow = host != nullptr;
    // The cast gives null when the host's client is no SoapManager, so the page makes its own in
    // that case as well as when there is no host.
    cloudClient = host ? qobject_cast<SoapManager*>(host->colourQcClient()) : nullptr;
    if (!cloudClient)
        createOwnCloudClient();
    // The entries keep the order of chartLayoutNames, because fillForm selects a layout by its
    // index and not by its text.
    for (const char* name : chartLayoutNames)
        ui->comboBoxFileFormat->addItem(QString::fromLatin1(name));
    connect(ui->btnBrowseMeasurement, &QToolButton::clicked, this, &GStepFileSettings::OnBrowseMeasurement);
    // This comes last because it connects signals to cloudClient, which must be set by then,
    // whichever of the two clients it is.
    connectCloudPanel();
}

// The thread runs only if the page created its own client. It has to be stopped and waited for
// here: destroying a QThread that is still running aborts the program, and its finished signal is
// what deletes the client.
GStepFileSettings::~GStepFileSettings()
{
    if (cloudClientThread.isRunning()) {
        cloudClientThread.quit();
        cloudClientThread.wait();
    }
}

void GStepFileSettings::enterStep()
{
    const WizardHost* host = wizard->host();
    // With a host the live connection status decides whether the cloud box is shown; without one
    // only the user's setting can.
    ui->groupBoxEnableCloudConnection->setVisible(host ? host->cloudStatusText() == QLatin1String("Connected")
                                                       : Settings::value(Settings::UseCloudConnection).toBool());
    fillForm();
    ui->btnBrowseMeasurement->show();
    ui->lineEditMeasurementPath->show();
    ui->labelMeasurementPath->show();
    ui->lineEditJobName->selectAll();
    ui->lineEditJobName->setFocus();
}

namespace {

// The layout combo box's entry for a stored layout name: the blank entry and unknown names give the
// default layout.
int layoutEntry(const QString& stored)
{
    const int index = chartLayoutIndex(stored);
    return index <= 0 ? DefaultChartLayout : index;
}

} // namespace

// Fills the form from the job's record, and copes with a missing job, record or manager by leaving
// out what depends on them. A selected job is about to store a measurement, so the name field
// takes a file name; otherwise it takes the name of a new job and the profile name stays hidden.
void GStepFileSettings::fillForm()
{
    Job* job = wizard->job;
    ZudiruvTarget* t = job ? job->target : nullptr;
    GJobsManager* manager = wizard->getJobsManager();
    // The folder stored in the record wins; the manager's measurements folder is only the fallback
    // for an empty one.
    measurementFolder = t ? Utils::ReadRecordText(t->Last_Storage_Path) : QString();
    if (measurementFolder.isEmpty() && manager)
        measurementFolder = manager->measurementsFolder(true);
    const bool noxMirror = manager && manager->isNoxMirror();
    const QString jobName = job ? job->name : QString();
    const auto setChecks = [&] {
        if (t)
            showExportKinds(*t, exportChoices());
    };
    // Profiling is offered only for a chart with a reference file, and not when the manager
    // reports isNoxMirror.
    ui->groupBoxRunProfiler->setVisible(t && t->Reference_File_Name[0] != '\0' && !noxMirror);

    if (wizard->jobSelected) {
        ui->labelJobName->setText(tr("File Name:"));
        if (wizard->commandLineRun && t) {
            QString name = Utils::ReadRecordText(t->Output_File_Name);
            if (name.isEmpty()) {
                // The generated name is a full path. The slash in it makes saveMeasurement split
                // it into folder and file name instead of using the measurement folder field.
                name = measurementFolder + QLatin1Char('/') + GBaseWizard::makeMeasurementFileName(wizard->jobKind, jobName, wizard);
                generatedOutputPath = name;
                // A name longer than the field is not cut into another file's name.
                if (!Utils::WriteRecordText(t->Output_File_Name, name))
                    PromptService::warning(this, chartsWizardTitle(), tr("The measurement file name is too long."));
                else
                    Utils::WriteRecordText(t->Output_File_Name_Ext, QStringLiteral("txt"));
            }
            ui->lineEditJobName->setText(name);
        } else {
            // The proposal is kept because OnBrowseMeasurement falls back on it when the user has
            // emptied the name field.
            proposedMeasurementName = measurementNameNow(jobName);
            ui->lineEditJobName->setText(proposedMeasurementName);
            ui->lineEditMeasurementPath->setText(measurementFolder);
        }
        ui->labelProfileName->show();
        ui->lineEditProfileName->show();
        setChecks();
        if (t) {
            ui->comboBoxFileFormat->setCurrentIndex(layoutEntry(Utils::ReadRecordText(t->File_Format)));
            ui->groupBoxRunProfiler->setChecked(t->Run_Profiler == 1);
            // If this changes the tick to on, the toggled handler fetches the lists from the
            // service and waits for them before the form is filled any further.
            ui->groupBoxEnableCloudConnection->setChecked(t->Cloud_Connection == 1);
            // Only the part after the last slash is shown: "profiles/press1.icc" gives
            // "press1.icc". An empty profile name proposes the job's name.
            const QString profile = withSlashes(Utils::ReadRecordText(t->Profile_File_Name)).section(QLatin1Char('/'), -1);
            ui->lineEditProfileName->setText(profile.isEmpty() ? jobName : profile);
        }
        return;
    }

    ui->labelJobName->setText(tr("Job Name:"));
    ui->labelProfileName->hide();
    ui->lineEditProfileName->hide();
    QString name = jobName;
    // In the main window a new job is named after its reference file, less the last suffix:
    // "chart.v2.txt" gives "chart.v2", which GetUniqueName then checks against the manager's
    // folder. Without a main window the job keeps the name it has.
    if (hasMainWindow && manager && t)
        name = Utils::GetUniqueName(manager->folder,
            QFileInfo(Utils::GetChartFolder() + Utils::ReadRecordText(t->Reference_File_Name)).completeBaseName());
    proposedMeasurementName = name;
    ui->lineEditJobName->setText(name);
    ui->lineEditMeasurementPath->setText(measurementFolder);
    setChecks();
    if (t) {
        ui->groupBoxEnableCloudConnection->setChecked(t->Cloud_Connection == 1);
        ui->groupBoxRunProfiler->setChecked(t->Run_Profiler == 1);
        // A layout box whose style sheet carries this marker keeps its current entry; the record's
        // layout must not replace it.
        if (!ui->comboBoxFileFormat->styleSheet().contains(QLatin1String("\n<!---->")))
            ui->comboBoxFileFormat->setCurrentIndex(layoutEntry(Utils::ReadRecordText(t->File_Format)));
    }
}

GStepFileSettings::ExportChoices GStepFileSettings::exportChoices() const
{
    return {ui->comboBoxFileFormat, ui->checkBoxSaveSpectralValues, ui->checkBoxSaveLabValues, ui->checkBoxSaveXYZValues,
        ui->checkBoxSaveDensity};
}

void GStepFileSettings::showExportKinds(const ZudiruvTarget& t, const ExportChoices& choices)
{
    // Any nonzero value counts as ticked, but storeExportChoices writes back only 1 or 0, so a
    // stored 2 becomes 1 on the next save.
    choices.spectral->setChecked(t.Save_Spectral != 0);
    choices.lab->setChecked(t.Save_Lab != 0);
    choices.xyz->setChecked(t.Save_XYZ != 0);
    choices.density->setChecked(t.Save_Density != 0);
}

bool GStepFileSettings::storeExportChoices(GBaseWizard* wizard, const ExportChoices& choices)
{
    ZudiruvTarget* j = wizard->job ? wizard->job->target : nullptr;
    if (!j)
        return false;
    j->Save_Spectral = choices.spectral->isChecked() ? 1 : 0;
    j->Save_Lab = choices.lab->isChecked() ? 1 : 0;
    j->Save_XYZ = choices.xyz->isChecked() ? 1 : 0;
    j->Save_Density = choices.density->isChecked() ? 1 : 0;
    Utils::WriteRecordText(j->File_Format, choices.format->currentText());
    return true;
}

// Does nothing when the wizard has no measuring step, the step offers no such export, or either
// record is missing.
void GStepFileSettings::passExportChoicesToMeasuring(GBaseWizard* wizard)
{
    const ZudiruvTarget* j = wizard->job ? wizard->job->target : nullptr;
    auto* measuring = dynamic_cast<MeasuringTargetExport*>(wizard->findStep(StepKind::MeasureTarget));
    ZudiruvTarget* m = measuring ? measuring->measuringRecord() : nullptr;
    if (!j || !m)
        return;
    // Both fields have the same type and size, so the whole array is copied, terminator included.
    std::memcpy(m->File_Format, j->File_Format, sizeof m->File_Format);
    m->Save_Density = j->Save_Density;
    m->Save_Spectral = j->Save_Spectral;
    m->Save_Lab = j->Save_Lab;
    m->Save_XYZ = j->Save_XYZ;
    // The form has no box for CxF, so this value goes from the job's record to the measuring
    // record unchanged.
    m->Save_CxF = j->Save_CxF;
}

// The export choices are stored before the profile name is checked. A name that is refused
// therefore leaves them in the job, while the measuring record and the two flags below keep their
// old values.
bool GStepFileSettings::storeSettings()
{
    if (!storeExportChoices(wizard, exportChoices()))
        return false;
    // The job and its record need no check here: storeExportChoices has returned true only if both
    // exist.
    ZudiruvTarget* j = wizard->job->target;
    // With profiling unticked an empty name is stored, which clears an earlier one.
    const QString profile = ui->groupBoxRunProfiler->isChecked() ? ui->lineEditProfileName->text() : QString();
    // A profile name longer than its field is refused rather than cut into another name.
    if (!Utils::WriteRecordText(j->Profile_File_Name, profile)) {
        // One element of the field is taken by the terminating zero, hence the size less one.
        PromptService::warning(this, chartsWizardTitle(),
            tr("The profile name is too long (at most %1 characters).").arg(sizeof j->Profile_File_Name - 1));
        return false;
    }
    if (hasMainWindow)
        passExportChoicesToMeasuring(wizard);
    j->Run_Profiler = ui->groupBoxRunProfiler->isChecked() ? 1 : 0;
    j->Cloud_Connection = ui->groupBoxEnableCloudConnection->isChecked() ? 1 : 0;
    return true;
}

// A chart measurement is named when it is saved: the stored "lastMeasurement" may be an earlier
// measurement (this one was cut short), whose time no name of this one may carry.
QString GStepFileSettings::measurementNameNow(const QString& jobName) const
{
    if (wizard->jobKind == Utils::ChartKind)
        return measurementFileNameAt(Utils::ChartKind, jobName, QDateTime::currentDateTime(), false, false);
    return GBaseWizard::makeMeasurementFileName(wizard->jobKind, jobName, wizard);
}

void GStepFileSettings::OnBrowseMeasurement()
{
    // A typed "job.1" is suggested as "job_1", so that no part of it reads as a file extension.
    // Only the copy changes, not the text in the field.
    QString name = ui->lineEditJobName->text().replace(QLatin1Char('.'), QLatin1Char('_'));
    if (name.isEmpty())
        name = proposedMeasurementName;
    const QString chosen = PromptService::getSaveFileName({nullptr, tr("Select measurement file"), measurementFolder + QLatin1Char('/') + name, QString()});
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    ui->lineEditJobName->setText(info.fileName());
    ui->lineEditMeasurementPath->setText(info.absolutePath());
    if (wizard->job && wizard->job->target) {
        // The folder field already shows the new path at this point, and leaveStep reads the
        // folder from that field. The record and measurementFolder change only if the path fits.
        if (!Utils::WriteRecordText(wizard->job->target->Last_Storage_Path, info.absolutePath())) {
            PromptService::warning(this, chartsWizardTitle(), tr("The measurement folder's path is too long."));
            return;
        }
        measurementFolder = info.absolutePath();
    }
}

void GStepFileSettings::loadFromTemplate()
{
    loadExportChoicesFromTemplate(wizard, exportChoices());
}

// A key found in the template fixes that choice. A missing template or key puts the box back to
// its normal look and leaves the record's value alone.
void GStepFileSettings::loadExportChoicesFromTemplate(GBaseWizard* wizard, const ExportChoices& choices)
{
    const ChartTemplate* chosen = wizard->jobTemplate;
    QString value;
    if (chosen && chosen->getValue(QStringLiteral("File_Format"), value))
        markComboBoxItem(choices.format, value, true);
    else
        markComboBoxItem(choices.format, QString(), false);
    ZudiruvTarget* t = wizard->job ? wizard->job->target : nullptr;
    // Pairs each template key with its check box and the record field it sets, so that one loop
    // serves the four value kinds.
    const struct {
        const char* key;
        QCheckBox* box;
        int32_t ZudiruvTarget::*field;
    } flags[] = {{"Save_Spectral", choices.spectral, &ZudiruvTarget::Save_Spectral},
        {"Save_Lab", choices.lab, &ZudiruvTarget::Save_Lab},
        {"Save_XYZ", choices.xyz, &ZudiruvTarget::Save_XYZ},
        {"Save_Density", choices.density, &ZudiruvTarget::Save_Density}};
    for (const auto& flag : flags) {
        const bool fixed = chosen && chosen->getValue(QString::fromLatin1(flag.key), value);
        bool isNumber = false;
        // The text is trimmed and read as a decimal number: " 1 " gives 1. A text that is no
        // number leaves the field unchanged, although its box still turns blue.
        const int number = fixed ? value.trimmed().toInt(&isNumber, 10) : 0;
        if (fixed && isNumber && t)
            t->*flag.field = number;
        // Only the colour changes here. The tick follows the record when showExportKinds runs
        // next.
        flag.box->setStyleSheet(fixed ? QStringLiteral("color: blue;") : QStringLiteral("color: black;"));
    }
}

bool GStepFileSettings::selectComboText(QComboBox* box, QString text)
{
    // Only the searched text is stripped, so "Press\r\n1" looks for an entry "Press1". The match
    // is exact and case-sensitive, and without one the current entry stays.
    text.remove(QRegularExpression(QStringLiteral("[\\r\\n\\t]+")));
    const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return false;
    box->setCurrentIndex(index);
    return true;
}
