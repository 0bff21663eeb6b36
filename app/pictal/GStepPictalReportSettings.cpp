/*
 * Keeps two linked choices, a report template and a tolerance file, in step with the job. Changing
 * the template refills the tolerance list with the files that name it, then reselects the file
 * stored in the job; changing the file reloads toleranceSettings and tolerancePath. Both run
 * through the combo boxes' currentTextChanged signals, which stay silent when the text does not
 * change, so several methods call the slot themselves. enterStep reads the job into the boxes and
 * leaveStep writes the choices back.
 */
#include "pictal/GStepPictalReportSettings.h"

#include "ui_PictalStep_ReportSettings.h"

#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "jobs/ChartTemplate.h"
#include "jobs/GJobsManager.h"
#include "jobs/Job.h"
#include "wizard/GBaseWizard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString DefaultTemplate = QStringLiteral("Fogra_M-Score");
const QString TolerancesPrefix = QStringLiteral("Tolerances/");

QString templatesRoot()
{
    return Utils::GetDataFolder() + QStringLiteral("/PQReportTemplate/");
}

// A null job gives an empty string, so callers can pass wizard->job untested.
QString jobValue(const Job* job, const QString& key)
{
    QString value;
    if (job)
        job->getValue(key, value);
    return value;
}

} // namespace

GStepPictalReportSettings::GStepPictalReportSettings(GBaseWizard* wizard)
    : GBaseStep(tr("Report Settings"), wizard)
    , ui(std::make_unique<Ui_PictalStep_ReportSettings>())
{
    ui->setupUi(this);
    resetToleranceSettings();
    ui->labelReportType->setText(tr("Report Type: ") + DefaultTemplate);
    const QStringList templates = QDir(templatesRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Filling the box selects its first entry, but the slots are connected further down, so this
    // does not yet fill the tolerance list; that waits for enterStep.
    ui->comboBoxReportTemplate->addItems(templates);
    onNewToleranceSet();
    // Stays disabled until OnToleranceChanged is given a file that exists.
    ui->cbToleranceSet->setEnabled(false);
    connect(ui->cbToleranceSet, &QComboBox::currentTextChanged, this, &GStepPictalReportSettings::OnToleranceChanged);
    connect(ui->comboBoxReportTemplate, &QComboBox::currentTextChanged, this,
            &GStepPictalReportSettings::OnPQReportTemplateTypeChanged);
    connect(ui->pushButtonSettingsBrowse, &QAbstractButton::clicked, this, &GStepPictalReportSettings::OnStep2BrowseSettings);
    connect(ui->pushButtonSettingsNew, &QAbstractButton::clicked, this, &GStepPictalReportSettings::onNewToleranceSet);
    connect(ui->pushButtonSettingsSaveAs, &QAbstractButton::clicked, this, &GStepPictalReportSettings::onSaveAsToleranceSet);
}

GStepPictalReportSettings::~GStepPictalReportSettings() = default;

QString GStepPictalReportSettings::existingTemplate(const QString& name)
{
    // The empty name is ruled out first because it would resolve to the templates root, itself a
    // folder, and pass the test.
    return !name.isEmpty() && QFileInfo(templatesRoot() + name).isDir() ? name : DefaultTemplate;
}

QString GStepPictalReportSettings::tolerancesFolder() const
{
    GJobsManager* manager = wizard ? wizard->getJobsManager() : nullptr;
    return manager ? manager->tolerancesFolder(true) : Utils::GetPictalFolder() + QStringLiteral("/Tolerances");
}

void GStepPictalReportSettings::resetToleranceSettings()
{
    toleranceSettings = ToleranceSettings();
}

void GStepPictalReportSettings::selectText(QComboBox* box, const QString& text)
{
    box->setCurrentIndex(box->findText(text));
}

void GStepPictalReportSettings::selectToleranceFile(const QString& name)
{
    selectText(ui->cbToleranceSet, name);
}

void GStepPictalReportSettings::OnPQReportTemplateTypeChanged(QString templateDirectory)
{
    ui->labelReportType->setText(tr("Report Type: ") + templateDirectory);
    reportTemplate = templateDirectory;
    // Without the blocker, clearing the list and adding its first entry would each run
    // OnToleranceChanged and replace the loaded set midway.
    QSignalBlocker blocker(ui->cbToleranceSet);
    ui->cbToleranceSet->clear();
    const QDir folder(tolerancesFolder());
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
        ToleranceSettings set(0.0f);
        if (set.load(folder.filePath(name)) && set.hasReportType(templateDirectory.toStdString()))
            ui->cbToleranceSet->addItem(name);
    }
    // The first item added became current by itself; dropping it keeps an unrelated set from being
    // taken when the job's file is not listed.
    ui->cbToleranceSet->setCurrentIndex(-1);
    blocker.unblock();
    const QString stored = jobValue(wizard ? wizard->job : nullptr, QStringLiteral("PQSettingsFile"));
    // The job stores the name with its folder: "Tolerances/T3_wide.xml" selects "T3_wide.xml", and
    // a value without the prefix is used as it is.
    selectToleranceFile(stored.startsWith(TolerancesPrefix) ? stored.mid(TolerancesPrefix.size()) : stored);
    // Called directly because no signal comes when the job's file is not in the list; the empty
    // text then clears the path and resets the settings.
    OnToleranceChanged(ui->cbToleranceSet->currentText());
}

void GStepPictalReportSettings::OnToleranceChanged(QString fileName)
{
    const QString path = tolerancesFolder() + QLatin1Char('/') + fileName;
    // Reset before the file is tested, so a missing file leaves default settings rather than those
    // of the previous set.
    resetToleranceSettings();
    ui->pushButtonSettingsSave->setEnabled(false);
    if (fileName.isEmpty() || !QFileInfo(path).isFile()) {
        tolerancePath.clear();
        // Dropping the selection would otherwise call this slot again from within itself.
        const QSignalBlocker blocker(ui->cbToleranceSet);
        ui->cbToleranceSet->setCurrentIndex(-1);
        return;
    }
    ui->cbToleranceSet->setEnabled(true);
    tolerancePath = QFileInfo(path).absoluteFilePath();
    toleranceSettings.load(tolerancePath);
    ui->labelReportType->setText(tr("Report Type: ") + ui->comboBoxReportTemplate->currentText());
}

void GStepPictalReportSettings::onNewToleranceSet()
{
    ui->cbToleranceSet->setCurrentIndex(-1);
    // Needed as well as the line above, which emits nothing when no set was selected.
    OnToleranceChanged(QString());
}

void GStepPictalReportSettings::onSaveAsToleranceSet()
{
    const QString chosen = PromptService::getSaveFileName(
        {this, tr("Save tolerance settings ..."), tolerancesFolder(), tr("XML (*.xml);;All files (*.*)")});
    const QFileInfo file(chosen);
    // Both a base name and a suffix are required: "set.xml" passes, while "set" and ".xml" are
    // dropped without a message.
    if (chosen.isEmpty() || !file.absoluteDir().exists() || file.baseName().isEmpty() || file.suffix().isEmpty())
        return;
    tolerancePath = file.absoluteFilePath();
    // Saved before the selection changes, since OnToleranceChanged resets toleranceSettings and
    // reads them back from the file.
    toleranceSettings.save(tolerancePath);
    ui->pushButtonSettingsSave->setEnabled(false);
    selectToleranceFile(file.fileName());
}

void GStepPictalReportSettings::OnStep2BrowseSettings()
{
    const QString chosen = PromptService::getOpenFileName({this, tr("Load tolerance settings ..."),
        Utils::GetPictalFolder() + QStringLiteral("/Tolerances"), tr("XML (*.xml);;All files (*.*)"),
        PromptService::FileDialog::Open});
    if (chosen.isEmpty() || !QFileInfo(chosen).isFile())
        return;
    ToleranceSettings set(0.0f);
    if (!set.load(chosen) || !set.hasReportType(DefaultTemplate.toStdString())) {
        PromptService::warning(this, tr("Tessora"), tr("This tolerance set is not made for the PQ report."));
        return;
    }
    const QString name = QFileInfo(chosen).fileName();
    const QString target = tolerancesFolder() + QLatin1Char('/') + name;
    // A file picked from the tolerance folder itself is not copied; without this test, answering
    // Yes would delete the very file that was chosen.
    if (QFileInfo(target).absoluteFilePath() != QFileInfo(chosen).absoluteFilePath()) {
        if (QFileInfo::exists(target)) {
            const auto answer = PromptService::ask({PromptService::Kind::Question, this, tr("Tessora"),
                tr("Do you want to replace the existing tolerance file?"), QMessageBox::Yes | QMessageBox::No, QMessageBox::No});
            if (answer != QMessageBox::Yes)
                return;
            // QFile::copy does not overwrite, so the old file has to go first.
            QFile::remove(target);
        }
        if (!QFile::copy(chosen, target))
            return;
    }
    // A set not yet listed for this template shows once the list is read again.
    if (ui->cbToleranceSet->findText(name) < 0)
        OnPQReportTemplateTypeChanged(ui->comboBoxReportTemplate->currentText());
    // A replaced file may carry the name already selected; selecting it again would emit nothing
    // and leave the old content loaded, hence the direct call.
    if (ui->cbToleranceSet->currentText() == name)
        OnToleranceChanged(name);
    else
        selectToleranceFile(name);
}

void GStepPictalReportSettings::enterStep()
{
    Job* job = wizard ? wizard->job : nullptr;
    const QString stored = jobValue(job, QStringLiteral("PQSettingsFile"));
    if (!stored.isEmpty())
        selectToleranceFile(stored.startsWith(TolerancesPrefix) ? stored.mid(TolerancesPrefix.size()) : stored);
    QString name;
    if (job)
        job->getEitherValue(QStringLiteral("PQReportTemplate"), QStringLiteral("PQReportType"), name);
    name = existingTemplate(name);
    // Setting the box to the template it already shows emits no signal, so the slot is called by
    // hand; either way the tolerance list is refilled and the job's file reselected.
    if (ui->comboBoxReportTemplate->currentText() == name)
        OnPQReportTemplateTypeChanged(name);
    else
        selectText(ui->comboBoxReportTemplate, name);
}

void GStepPictalReportSettings::leaveStep()
{
    if (Job* job = wizard ? wizard->job : nullptr) {
        job->setValue(QStringLiteral("PQReportTemplate"), existingTemplate(reportTemplate));
        // Moving back drops the tolerance file from the job. Moving on without a loaded set stores
        // the bare "Tolerances/", which the readers strip back to an empty name.
        if (wizard->lastMoveBackward)
            job->removeValue(QStringLiteral("PQSettingsFile"));
        else
            job->setValue(QStringLiteral("PQSettingsFile"),
                TolerancesPrefix + (tolerancePath.isEmpty() ? QString() : QFileInfo(tolerancePath).fileName()));
    }
    accepted = true;
}

void GStepPictalReportSettings::loadFromTemplate()
{
    const ChartTemplate* tmpl = wizard ? wizard->jobTemplate : nullptr;
    Job* job = wizard ? wizard->job : nullptr;
    if (!tmpl || !job)
        return;
    QString value;
    if (tmpl->getEitherValue(QStringLiteral("PQReportTemplate"), QStringLiteral("PQReportType"), value))
        job->setValue(QStringLiteral("PQReportTemplate"), value);
    // A template may bring the reference its prints are judged against.
    for (const QString& key : {QStringLiteral("PQReferenceType"), QStringLiteral("PQReferenceFile")})
        if (tmpl->getValue(key, value))
            job->setValue(key, value.trimmed());
    QString tolerance = QStringLiteral("T3_wide");
    tmpl->getValue(QStringLiteral("PQTolerance"), tolerance);
    selectToleranceFile(tolerance + QStringLiteral(".xml"));
    // Stored in the job as well, since the selection above finds nothing while the list is
    // unfilled; enterStep later selects from this value. A PQTolerance of "T1" becomes
    // "Tolerances/T1.xml".
    job->setValue(QStringLiteral("PQSettingsFile"), TolerancesPrefix + tolerance + QStringLiteral(".xml"));
}
