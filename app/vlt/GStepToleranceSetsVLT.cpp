/*
 * Lets the user pick a report type and a tolerance set, edit the set, and store both choices in
 * the job. A change of report type shows that type's editor and refills the set list from the
 * tolerances folder; a change of set loads its file into `settings`, which then fills the editor
 * and the formula box. The enabled save button doubles as the record of unsaved edits, so a load
 * has to end with markSaved. Leaving saves open edits, reads the chosen set afresh and stores its
 * path only if it covers the report type; the reference step sharing this form then decides
 * whether the page is accepted.
 */
#include "vlt/GStepToleranceSetsVLT.h"

#include "ui_VLTStep_ToleranceSets.h"

#include "vlt/GStepReferenceVLT.h"
#include "jobs/JobProperty.h"
#include "vlt/ToleranceEditors.h"
#include "vlt/ToleranceSetWidget.h"

#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "jobs/ChartTemplate.h"
#include "jobs/GJobsManager.h"
#include "jobs/Job.h"
#include "wizard/GBaseWizard.h"
#include "wizard/WizardHost.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QSaveFile>

namespace {

const QString SettingsFileKey = QStringLiteral("VLTSettingsFile");
const QString MediaTypeKey = QStringLiteral("VLTMediaType");
const QString ReportTemplateKey = QStringLiteral("VLTReportTemplate");
const QString TolerancesWord = QStringLiteral("Tolerances");
// An editor's own minimum size holds only while it is the page shown: the stack's minimum is the
// largest of its pages' minimums, hidden ones too.
constexpr char FormMinimumSize[] = "formMinimumSize";

// Asks only whether the key is found: the value read is dropped, and a null job counts as not
// having it.
bool jobHas(const Job* job, const QString& key)
{
    QString value;
    return job && job->getValue(key, value);
}

// The stored "Tolerances/<file>" as the name listed in the tolerance sets box.
QString listedName(QString stored)
{
    // `stored` is a copy, so the cut leaves the caller's string alone. "Tolerances/T3_wide.xml"
    // becomes "T3_wide.xml", the form in which the box lists its entries.
    return stored.remove(TolerancesWord + QLatin1Char('/'), Qt::CaseInsensitive);
}

// New, save as and export act only on a path whose folder exists and whose name has a base and a suffix.
bool acceptablePath(const QString& path)
{
    const QFileInfo info(path);
    // For ".xml" the base name is empty and the suffix is "xml", so a path made from a cancelled
    // name dialog is refused here.
    return QFileInfo(info.absolutePath()).isDir() && !info.baseName().isEmpty() && !info.suffix().isEmpty();
}

// Compares canonical paths, so links and ".." steps do not make one folder look like two. A
// missing folder has an empty canonical path, and without the test for that two missing folders
// would count as equal.
bool sameFolder(const QString& a, const QString& b)
{
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

// The whole of `source` written over `destination` only once complete; the old file stays otherwise.
bool copyOver(const QString& source, const QString& destination)
{
    // A write-protected folder or set stays as it is, also for a user whom the file system would let write.
    const QFileInfo target(destination);
    // The folder must be writable in every case, the file itself only if it is already there, so a
    // new name needs the folder's permission alone.
    if (!(QFileInfo(target.absolutePath()).permissions() & QFileDevice::WriteOwner)
        || (target.exists() && !(target.permissions() & QFileDevice::WriteOwner)))
        return false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    // After a read error readAll still returns the bytes it got, so the error is asked for
    // separately; otherwise a cut-off set could replace a whole one.
    if (in.error() != QFileDevice::NoError)
        return false;
    QSaveFile out(destination);
    // A short write, as on a full disk, counts as a failure just like a failed open. The bytes go
    // to a temporary file, which cancelWriting discards.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    // Only the commit puts the new file in place of the old one, and it can still fail, so its
    // result is the result of the whole copy.
    return out.commit();
}

} // namespace

// Fills the lists before most signals are connected, so that building the page does not run the
// handlers that need a job or a loaded set.
GStepToleranceSetsVLT::GStepToleranceSetsVLT(GBaseWizard* wizard)
    : GBaseStep(tr("VLT Reference"), wizard)
    , ui(std::make_unique<Ui::VLTStep_ToleranceSets>())
    , reportType(QStringLiteral("QUENVARI_VLT"))
{
    ui->setupUi(this);
    ui->labelReportType->setText(tr("Report Type: ") + reportType);

    // Each row adds its name to the box and its editor to the stack in the same pass, because
    // showEditorOfCurrentType uses the box's index as the index of the stack page.
    for (const ToleranceEditorRow& row : toleranceEditorRows()) {
        ui->comboBoxReportTemplate->addItem(row.reportType);
        ToleranceSetWidget* editor = row.make(ui->stackedWidgetToleranceSet);
        // The form's own minimum is kept as a property before showEditorOfCurrentType overwrites
        // it; without it a page hidden once could not get its size back.
        editor->setProperty(FormMinimumSize, editor->minimumSize());
        connect(editor, &ToleranceSetWidget::unsavedChanges, this, &GStepToleranceSetsVLT::OnStep2ValueChanged);
        ui->stackedWidgetToleranceSet->addWidget(editor);
    }
    fillFormulaList();

    connect(ui->pushButtonToleranceImport, &QAbstractButton::clicked, this, &GStepToleranceSetsVLT::onImportToleranceSet);
    connect(ui->pushButtonToleranceExport, &QAbstractButton::clicked, this, &GStepToleranceSetsVLT::onExportToleranceSet);
    connect(ui->pushButtonToleranceNew, &QAbstractButton::clicked, this, &GStepToleranceSetsVLT::onNewToleranceSet);
    connect(ui->pushButtonToleranceSave, &QAbstractButton::clicked, this, &GStepToleranceSetsVLT::onSaveToleranceSet);
    connect(ui->pushButtonToleranceSaveAs, &QAbstractButton::clicked, this, &GStepToleranceSetsVLT::onSaveAsToleranceSet);
    // The `clicked` signal comes from the user alone. enterStep and loadFromTemplate call
    // setChecked, which does not emit it, so they do not cause a reload of the set.
    connect(ui->radioMediaAbsolute, &QAbstractButton::clicked, this, &GStepToleranceSetsVLT::OnRadioMediaAbsolute);
    connect(ui->radioMediaRelative, &QAbstractButton::clicked, this, &GStepToleranceSetsVLT::OnRadioMediaRelative);
    connect(ui->comboBoxReportTemplate, &QComboBox::currentTextChanged, this, &GStepToleranceSetsVLT::OnQCReportTemplateTypeChanged);
    connect(ui->comboBoxColorDistanceFormula, &QComboBox::currentIndexChanged, this, &GStepToleranceSetsVLT::OnComboBoxCDFChanged);

    // The reference step works on the widgets of this page's form. `reference` is declared after
    // `ui` in the class and is therefore destroyed first, while the form still exists; keep that
    // order.
    reference = std::make_unique<GStepReferenceVLT>(tr("Reference"), wizard, ui.get());
    ui->lineEditMeasurement->setMinimumHeight(ui->lineEditMeasurement->maximumHeight());

    markSaved();
    // The set box stays disabled until OnToleranceChanged meets the first file that exists.
    ui->cbToleranceSet->setEnabled(false);
    connect(ui->cbToleranceSet, &QComboBox::currentTextChanged, this, &GStepToleranceSetsVLT::OnToleranceChanged);
    // The string form of connect looks up the signal and slot by name at run time, so renaming
    // either one breaks the link without a compile error.
    if (wizard && wizard->host())
        connect(wizard->host()->signalSource(), SIGNAL(advancedModeSelected(bool)), this, SLOT(AdvancedModeSelected(bool)));
}

// Defined here because the header only forward-declares the form and the reference step, and
// unique_ptr needs the complete types to delete them.
GStepToleranceSetsVLT::~GStepToleranceSetsVLT() = default;

ToleranceSetWidget* GStepToleranceSetsVLT::currentEditor() const
{
    // Gives null when the stack has no page or the page is not a tolerance editor, so callers test
    // the result before use.
    return qobject_cast<ToleranceSetWidget*>(ui->stackedWidgetToleranceSet->currentWidget());
}

QString GStepToleranceSetsVLT::tolerancesFolder() const
{
    GJobsManager* manager = wizard ? wizard->getJobsManager() : nullptr;
    return manager ? manager->tolerancesFolder(true) : vltTolerancesFolder();
}

QString GStepToleranceSetsVLT::vltTolerancesFolder()
{
    return Utils::GetVltFolder() + QLatin1Char('/') + TolerancesWord;
}

bool GStepToleranceSetsVLT::reportTemplateExists(const QString& reportType)
{
    return QFileInfo::exists(Utils::GetDataFolder() + QStringLiteral("/VLTReportTemplate/") + reportType + QStringLiteral("/VLTReport.xml"));
}

void GStepToleranceSetsVLT::markSaved()
{
    // This enabled state is what OnStep2ValueChanged and leaveStep read to learn whether there are
    // unsaved edits.
    ui->pushButtonToleranceSave->setEnabled(false);
    ui->labelWarning->hide();
}

void GStepToleranceSetsVLT::OnStep2ValueChanged()
{
    if (ui->pushButtonToleranceSave->isEnabled())
        return;
    ui->pushButtonToleranceSave->setEnabled(true);
    ui->labelWarning->show();
}

void GStepToleranceSetsVLT::OnComboBoxCDFChanged(int index)
{
    // The box index equals the formula code, so selecting the formula that the loaded set already
    // has is no edit. With code 2 in `settings`, a move to index 2 is ignored and a move to 0
    // marks the set as changed.
    if (index != settings.colorDistanceFormula)
        OnStep2ValueChanged();
}

// Item data and item position are the same number here. loadToleranceFile searches by data and
// writeCurrentSet stores the position, so an item inserted out of order would make them disagree.
void GStepToleranceSetsVLT::fillFormulaList()
{
    ui->comboBoxColorDistanceFormula->clear();
    for (std::size_t code = 0; code < vltcore::FormulaNames.size(); ++code)
        ui->comboBoxColorDistanceFormula->addItem(QString::fromLatin1(vltcore::FormulaNames[code].data(),
                                                      qsizetype(vltcore::FormulaNames[code].size())),
            int(code));
}

void GStepToleranceSetsVLT::warn(const QString& text, bool critical)
{
    reportRunFailure(wizard, nullptr, tr("VLT wizard"), text, critical);
}

void GStepToleranceSetsVLT::setSettingsGroupsVisible(bool visible)
{
    ui->groupBoxVLTEvaluation->setVisible(visible);
    ui->groupBoxTolerances->setVisible(visible);
    // Easy mode still lets the user choose the set the job is judged by, only not edit one.
    ui->groupBoxSettings->setVisible(true);
    for (QWidget* editing : {ui->pushButtonToleranceImport, ui->pushButtonToleranceExport, ui->pushButtonToleranceNew,
             ui->pushButtonToleranceSave, ui->pushButtonToleranceSaveAs})
        editing->setVisible(visible);
}

void GStepToleranceSetsVLT::AdvancedModeSelected(bool easyMode)
{
    // Once a job is selected the groups stay as enterStep set them, whatever mode is chosen
    // afterwards.
    if (wizard && wizard->jobSelected)
        return;
    setSettingsGroupsVisible(!easyMode);
}

void GStepToleranceSetsVLT::enterStep()
{
    tolerancesFolder();
    Job* job = wizard ? wizard->job : nullptr;
    // A name that is not listed gives -1 and clears the selection. selectReportTypeFromJob refills
    // the list further down and chooses again for the job's report type.
    if (jobHas(job, SettingsFileKey))
        ui->cbToleranceSet->setCurrentIndex(ui->cbToleranceSet->findText(listedName(jobProperty(job, SettingsFileKey)), Qt::MatchExactly));

    const QString mediaType = jobProperty(job, MediaTypeKey);
    // Only the value 2 selects relative; 1, 0, an empty value or text that is no number all select
    // absolute. A selected job, or one with a media type, shows the groups even in easy mode.
    if ((wizard && wizard->jobSelected) || !mediaType.isEmpty()) {
        (mediaType.toInt() == 2 ? ui->radioMediaRelative : ui->radioMediaAbsolute)->setChecked(true);
        setSettingsGroupsVisible(true);
    } else {
        ui->radioMediaAbsolute->setChecked(true);
        setSettingsGroupsVisible(!(wizard && wizard->host() && wizard->host()->easyMode()));
    }
    reference->enterStep();
    // Has to follow setSettingsGroupsVisible, because the type change it triggers reads the
    // visibility of the tolerances group to decide on the evaluation group.
    selectReportTypeFromJob();
}

// Turns the job's report type into one that can be shown. A missing type silently becomes the
// default, while an unsupported one, or one without its template file, is reported first and then
// replaced by the same default.
void GStepToleranceSetsVLT::selectReportTypeFromJob()
{
    Job* job = wizard ? wizard->job : nullptr;
    if (!job)
        return;
    QString name;
    job->getEitherValue(ReportTemplateKey, QStringLiteral("VLTReportType"), name);
    if (name.isEmpty())
        name = QStringLiteral("QUENVARI_VLT");
    if (ui->comboBoxReportTemplate->findText(name, Qt::MatchExactly) < 0) {
        warn(tr("The report type '%1' is not supported.").arg(name), true);
        name = QStringLiteral("QUENVARI_VLT");
    } else if (!reportTemplateExists(name)) {
        warn(tr("The report template for '%1' is missing.").arg(name), true);
        name = QStringLiteral("QUENVARI_VLT");
    }
    {
        // The box would emit a change only if the index really moved. Blocking it and calling the
        // handler directly gives exactly one refresh, also when the type is the one already shown.
        const QSignalBlocker quiet(ui->comboBoxReportTemplate);
        ui->comboBoxReportTemplate->setCurrentIndex(ui->comboBoxReportTemplate->findText(name, Qt::MatchExactly));
    }
    OnQCReportTemplateTypeChanged(name);
}

void GStepToleranceSetsVLT::showEditorOfCurrentType()
{
    QStackedWidget* stack = ui->stackedWidgetToleranceSet;
    stack->setCurrentIndex(ui->comboBoxReportTemplate->currentIndex());
    for (int i = 0; i < stack->count(); ++i) {
        QWidget* editor = stack->widget(i);
        const bool shown = i == stack->currentIndex();
        // An ignored size policy together with an empty minimum takes the hidden pages out of the
        // stack's size, so a small editor does not get the height of the largest one.
        editor->setSizePolicy(shown ? QSizePolicy::Preferred : QSizePolicy::Ignored, shown ? QSizePolicy::Preferred : QSizePolicy::Ignored);
        editor->setMinimumSize(shown ? editor->property(FormMinimumSize).toSize() : QSize());
        if (shown)
            editor->adjustSize();
    }
    // The sizes are adjusted from the inside outwards, since each container measures itself by
    // what it holds.
    stack->adjustSize();
    ui->groupBoxTolerances->adjustSize();
    ui->scrollAreaWidgetContents->adjustSize();
}

// Rebuilds the page for a report type: editor, set list, visible groups and selected set. Without
// a job nothing changes, and an empty type disables both groups.
void GStepToleranceSetsVLT::OnQCReportTemplateTypeChanged(const QString& templateDirectory)
{
    Job* job = wizard ? wizard->job : nullptr;
    if (!job)
        return;
    if (templateDirectory.isEmpty()) {
        ui->cbToleranceSet->clear();
        ui->groupBoxTolerances->setEnabled(false);
        ui->groupBoxSettings->setEnabled(false);
        return;
    }
    ui->groupBoxTolerances->setEnabled(true);
    ui->groupBoxSettings->setEnabled(true);
    ui->labelReportType->setText(tr("Report Type: ") + templateDirectory);
    reportType = templateDirectory;
    // Comes before the list is cleared, because clearing it can run OnToleranceChanged, which
    // writes a blank record into whichever editor is current.
    showEditorOfCurrentType();

    ui->cbToleranceSet->clear();
    const QString folder = tolerancesFolder();
    QStringList refused;
    // The entries come sorted by name, so the fallback to index 0 below selects the alphabetically
    // first set of the type.
    for (const QString& entry : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name)) {
        ToleranceSettings candidate;
        QString refusal;
        const bool loaded = candidate.load(folder + QLatin1Char('/') + entry, &refusal);
        // The type is tested before the load result, so a refused set of another report type is
        // passed over without a message.
        if (!candidate.hasReportType(templateDirectory.toStdString()))
            continue;
        if (loaded)
            ui->cbToleranceSet->addItem(entry);
        else if (!refusal.isEmpty())
            refused << refusal;
    }
    // A set of this type with a limit that is not one number is not offered, and the user is told
    // why it is missing. A command-line run chooses nothing from the list: it is judged by its job's
    // set alone, which leaving the page checks, and another set's fault must not end it.
    if (!refused.isEmpty() && !(wizard && wizard->commandLineRun))
        warn(tr("These tolerance sets are not offered, because a value in them cannot be used:") + QLatin1Char('\n')
            + refused.join(QLatin1Char('\n')));
    QString templateSet;
    // `wizard` needs no test here, since a job could only be reached through it. A template value
    // of "T3_wide" marks the entry "T3_wide.xml".
    if (wizard->jobTemplate && wizard->jobTemplate->getValue(QStringLiteral("VLTTolerance"), templateSet))
        markComboBoxItem(ui->cbToleranceSet, templateSet + QStringLiteral(".xml"), true);

    bool checkerType = false;
    for (const ToleranceEditorRow& row : toleranceEditorRows())
        if (row.reportType == templateDirectory)
            checkerType = row.checkerEvaluated;
    // isVisibleTo asks whether the group would show if this page were shown. Plain isVisible would
    // be false while the page itself is still hidden, and the evaluation group would then be
    // hidden as well.
    ui->groupBoxVLTEvaluation->setVisible(!checkerType && ui->groupBoxTolerances->isVisibleTo(this));
    ui->labelCDF->setVisible(!checkerType);
    ui->comboBoxColorDistanceFormula->setVisible(!checkerType);

    // A stored set of the tolerances folder is selected if listed, otherwise the first entry is
    // taken, or -1 in an empty list. A path elsewhere selects nothing, which makes leaveStep fall
    // back on the job's own path. A job without a stored set starts with the first entry.
    if (jobHas(job, SettingsFileKey)) {
        const QString stored = jobProperty(job, SettingsFileKey);
        if (stored.startsWith(TolerancesWord)) {
            const int at = ui->cbToleranceSet->findText(listedName(stored), Qt::MatchExactly);
            ui->cbToleranceSet->setCurrentIndex(at >= 0 ? at : (ui->cbToleranceSet->count() > 0 ? 0 : -1));
        } else {
            ui->cbToleranceSet->setCurrentIndex(-1);
        }
    } else if (ui->cbToleranceSet->count() > 0) {
        ui->cbToleranceSet->setCurrentIndex(0);
    }
}

void GStepToleranceSetsVLT::OnToleranceChanged(const QString& filePath)
{
    const QString path = tolerancesFolder() + QLatin1Char('/') + filePath;
    // An empty name has to be tested on its own, because the path would then be the folder itself,
    // which may well exist.
    if (filePath.isEmpty() || !QFileInfo::exists(path)) {
        toleranceFile.clear();
        // With no file to show, the editor gets a default record, so the values of the set shown
        // before do not stay on screen.
        settings = ToleranceSettings();
        if (ToleranceSetWidget* editor = currentEditor())
            editor->showSettings(settings);
        fillFormulaList();
        markSaved();
        return;
    }
    toleranceFile = QFileInfo(path).absoluteFilePath();
    ui->cbToleranceSet->setEnabled(true);
    loadToleranceFile(toleranceFile);
}

void GStepToleranceSetsVLT::loadToleranceFile(const QString& path)
{
    toleranceFile = path;
    // Starts from a fresh record, so that nothing of the previous set can survive in the new one.
    settings = ToleranceSettings();
    settings.load(path);
    if (ToleranceSetWidget* editor = currentEditor())
        editor->showSettings(settings);
    // Refilling the box moves its index and can run OnComboBoxCDFChanged, which may mark the set
    // as changed although the user did nothing. `settings` is already loaded at this point, and
    // markSaved below clears any such mark, so it must come after the formula is selected.
    fillFormulaList();
    ui->comboBoxColorDistanceFormula->setCurrentIndex(ui->comboBoxColorDistanceFormula->findData(settings.colorDistanceFormula));
    markSaved();
    ui->labelReportType->setText(tr("Report Type: ") + ui->comboBoxReportTemplate->currentText());
}

void GStepToleranceSetsVLT::OnRadioMediaAbsolute()
{
    // Reads the set again from its file, so the editor goes back to the stored values.
    OnToleranceChanged(ui->cbToleranceSet->currentText());
}

void GStepToleranceSetsVLT::OnRadioMediaRelative()
{
    OnToleranceChanged(ui->cbToleranceSet->currentText());
}

// Selecting the entry runs OnToleranceChanged when the text changes, and that needs the file on
// disk, so callers write the file first. A name already listed is selected and not added twice.
void GStepToleranceSetsVLT::insertNewCbTolerance(const QString& newItem)
{
    if (ui->cbToleranceSet->findText(newItem, Qt::MatchExactly) < 0)
        ui->cbToleranceSet->addItem(newItem);
    ui->cbToleranceSet->setCurrentIndex(ui->cbToleranceSet->findText(newItem, Qt::MatchExactly));
}

QString GStepToleranceSetsVLT::requestNewToleranceName()
{
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(title);
    dialog.setLabelText(tr("Tolerance set:"));
    dialog.setTextValue(QString());
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    const QString typed = PromptService::exec(dialog) == QDialog::Accepted ? dialog.textValue() : QString();
    // A cancelled dialog gives ".xml" alone, which the callers refuse for its empty base name.
    if (!typed.isEmpty() && !Utils::IsValidFileName(typed)) {
        PromptService::critical(nullptr, tr("Tessora"), tr("'%1' cannot be the name of a tolerance set.").arg(typed));
        return {};
    }
    // The suffix is added here, so the user types the bare name: "fine" becomes "fine.xml". A
    // refused name returns an empty string, which callers must test for.
    const QString name = typed + QStringLiteral(".xml");
    if (ui->cbToleranceSet->findText(name, Qt::MatchExactly) >= 0) {
        PromptService::critical(nullptr, tr("Tessora"), tr("A tolerance with this name already exists.\nPlease enter another name."));
        return {};
    }
    return name;
}

bool GStepToleranceSetsVLT::saveRecord(const QString& path)
{
    if (settings.save(path))
        return true;
    PromptService::critical(nullptr, tr("Tessora"), tr("The tolerance set could not be saved to '%1'.").arg(path));
    return false;
}

// Collects the record from editor and formula box and saves it to `toleranceFile`, so a caller
// that wants another target sets that member beforehand.
bool GStepToleranceSetsVLT::writeCurrentSet()
{
    // A field that holds no number stops the save: the stored set stays as it is.
    QString refusal;
    if (ToleranceSetWidget* editor = currentEditor(); editor && !editor->readSettings(settings, refusal)) {
        PromptService::critical(nullptr, tr("Tessora"), refusal);
        return false;
    }
    settings.colorDistanceFormula = ui->comboBoxColorDistanceFormula->currentIndex();
    if (!saveRecord(toleranceFile))
        return false;
    // Reached only after a successful write. On failure the save button stays enabled, which is
    // how leaveStep notices that edits are still open.
    markSaved();
    return true;
}

void GStepToleranceSetsVLT::onNewToleranceSet()
{
    const QString name = requestNewToleranceName();
    const QString path = vltTolerancesFolder() + QLatin1Char('/') + name;
    if (name.isEmpty() || !acceptablePath(path))
        return;
    toleranceFile = path;
    // The types of the set shown before stay: a new set starts from the shown one's types.
    settings.reportTypes.insert(reportType.toStdString());
    // Each key points to a member of the record, so the loop sets every listed threshold to zero
    // without naming it. Other members, such as the formula, keep the values of the set shown
    // before.
    for (const vltcore::ThresholdKey& key : vltcore::ThresholdKeys)
        settings.*key.field = 0.0f;
    // The file is written before its name enters the list, as selecting the name loads the file at
    // once.
    if (!saveRecord(path))
        return;
    insertNewCbTolerance(name);
    markSaved();
}

void GStepToleranceSetsVLT::onSaveToleranceSet()
{
    // With no set loaded `toleranceFile` is empty and does not exist either, so both that case and
    // a deleted file lead to asking for a new name.
    if (!QFileInfo::exists(toleranceFile)) {
        onSaveAsToleranceSet();
        return;
    }
    writeCurrentSet();
}

void GStepToleranceSetsVLT::onSaveAsToleranceSet()
{
    if (ui->cbToleranceSet->currentIndex() < 0) {
        PromptService::critical(nullptr, tr("Tessora"), tr("Please select a tolerance from the tolerance set."));
        return;
    }
    const QString name = requestNewToleranceName();
    const QString path = vltTolerancesFolder() + QLatin1Char('/') + name;
    if (name.isEmpty() || !acceptablePath(path))
        return;
    toleranceFile = path;
    // The new name is listed only after the write succeeded, so a failed save adds no entry
    // without a file.
    if (writeCurrentSet())
        insertNewCbTolerance(name);
}

void GStepToleranceSetsVLT::onExportToleranceSet()
{
    const QString path = PromptService::getSaveFileName(
        {nullptr, tr("Save tolerance settings ..."), tolerancesFolder(), tr("XML (*.xml);;All files (*.*)")});
    if (path.isEmpty() || !acceptablePath(path))
        return;
    toleranceFile = path;
    if (!writeCurrentSet())
        return;
    const QFileInfo exported(path);
    // Selects an exported set only when it went into the tolerances folder under a name already
    // listed; any other export leaves the selection alone.
    if (sameFolder(exported.absolutePath(), vltTolerancesFolder())) {
        const int at = ui->cbToleranceSet->findText(exported.fileName(), Qt::MatchExactly);
        if (at >= 0)
            ui->cbToleranceSet->setCurrentIndex(at);
    }
}

void GStepToleranceSetsVLT::onImportToleranceSet()
{
    const QString chosen = PromptService::getOpenFileName({nullptr, tr("Load tolerance settings ..."), vltTolerancesFolder(),
        tr("XML (*.xml);;All files (*.*)"), PromptService::FileDialog::Open});
    if (chosen.isEmpty() || !QFileInfo(chosen).isFile())
        return;
    // The file is judged in a record of its own, so a refused import leaves the shown set and the
    // editor as they are.
    ToleranceSettings candidate;
    QString refusal;
    if (!candidate.load(chosen, &refusal) || !candidate.hasReportType(reportType.toStdString())) {
        const QString incompatible = tr("Tolerance is incompatible with the selected template.");
        PromptService::critical(nullptr, tr("Tessora"), refusal.isEmpty() ? incompatible : incompatible + QLatin1Char('\n') + refusal);
        return;
    }
    const QFileInfo source(chosen);
    const QString name = source.fileName();
    const QString destination = tolerancesFolder() + QLatin1Char('/') + name;
    if (QFileInfo::exists(destination)) {
        // A file picked from the tolerances folder itself is already in place, so it is only
        // selected; copying would write it over itself.
        if (sameFolder(source.absolutePath(), vltTolerancesFolder())) {
            insertNewCbTolerance(name);
            return;
        }
        const auto answer = PromptService::ask({PromptService::Kind::Question, nullptr, tr("Tessora"),
            tr("Do you want to replace the existing tolerance file?"), QMessageBox::Yes | QMessageBox::No, QMessageBox::No});
        if (answer != QMessageBox::Yes)
            return;
    }
    // Copied whole beside the old file and renamed over it, so a failure keeps the old set.
    if (!copyOver(chosen, destination)) {
        PromptService::critical(nullptr, tr("Tessora"), tr("The tolerance set could not be imported to '%1'.").arg(destination));
        return;
    }
    insertNewCbTolerance(name);
    // If the replaced set was already selected, the box's text did not change and no signal came,
    // so the new content is loaded explicitly.
    OnToleranceChanged(name);
}

void GStepToleranceSetsVLT::leaveStep()
{
    // Set first, so that each early return below keeps the user on the page; only the backward
    // move and the reference step can change it.
    accepted = false;
    if (reportType.isEmpty()) {
        warn(tr("Please select a report type."));
        return;
    }
    if (!reportTemplateExists(reportType)) {
        warn(tr("The template for the selected report type is missing."), true);
        return;
    }
    Job* job = wizard ? wizard->job : nullptr;
    if (job)
        job->setValue(ReportTemplateKey, reportType);
    // Going back needs no valid set. The job's set is dropped, so a later change of report type
    // starts from the first listed one, while the report type stored above remains.
    if (wizard && wizard->lastMoveBackward) {
        if (job)
            job->removeValue(SettingsFileKey);
        accepted = true;
        return;
    }
    if (ui->pushButtonToleranceSave->isEnabled()) {
        onSaveToleranceSet();
        // Changes that could not be saved keep the page: leaving would judge by the old set.
        if (ui->pushButtonToleranceSave->isEnabled())
            return;
    }

    QString path;
    // A command-line run, or a page with nothing selected, is judged by the set named in the job;
    // otherwise the selected entry counts.
    if ((wizard && wizard->commandLineRun) || ui->cbToleranceSet->currentIndex() < 0)
        path = jobProperty(job, SettingsFileKey);
    else
        path = vltTolerancesFolder() + QLatin1Char('/') + ui->cbToleranceSet->currentText();
    if (path.isEmpty()) {
        warn(tr("No tolerance file is set."));
        return;
    }
    // Swaps just the leading word for the folder: "Tolerances/T3_wide.xml" keeps "/T3_wide.xml"
    // and gets the full folder path in front. Other paths pass unchanged.
    if (path.startsWith(TolerancesWord))
        path.replace(0, TolerancesWord.size(), vltTolerancesFolder());

    // The file is checked in a separate record, so `settings` and the editor are not touched by
    // leaving.
    ToleranceSettings chosen(1000.0f);
    if (!QFileInfo::exists(path)) {
        warn(tr("Tolerance file '%1' does not exist.").arg(path));
        return;
    }
    QString refusal;
    if (!chosen.load(path, &refusal)) {
        const QString unloaded = tr("Tolerance file '%1' could not be loaded.").arg(path);
        warn(refusal.isEmpty() ? unloaded : unloaded + QLatin1Char('\n') + refusal);
        return;
    }
    if (!chosen.hasReportType(reportType.toStdString())) {
        warn(tr("The tolerance file '%1' does not contain the tolerances for the report type '%2'.").arg(path, reportType));
        return;
    }
    if (job) {
        // A path through a "Tolerances/" folder is shortened to that word and the file name, the
        // form the start test above and the list selection recognise. Any other path is stored
        // whole.
        job->setValue(SettingsFileKey, path.contains(TolerancesWord + QLatin1Char('/'), Qt::CaseInsensitive)
                ? TolerancesWord + QLatin1Char('/') + QFileInfo(path).fileName()
                : path);
        job->setValue(MediaTypeKey, ui->radioMediaAbsolute->isChecked() ? QStringLiteral("1")
                : ui->radioMediaRelative->isChecked()                   ? QStringLiteral("2")
                                                                        : QStringLiteral("0"));
    }
    reference->leaveStep();
    // The reference step shares this page, so its verdict becomes the verdict of the page once the
    // tolerance set has passed.
    accepted = reference->accepted;
}

// Copies the template's choices into the job, where enterStep finds them later. Without a template
// nothing changes; without a job only the widgets are set.
void GStepToleranceSetsVLT::loadFromTemplate()
{
    const ChartTemplate* chosen = wizard ? wizard->jobTemplate : nullptr;
    if (!chosen)
        return;
    Job* job = wizard->job;
    QString type;
    if (chosen->getEitherValue(ReportTemplateKey, QStringLiteral("VLTReportType"), type)) {
        if (job)
            job->setValue(ReportTemplateKey, type);
        markComboBoxItem(ui->comboBoxReportTemplate, type, true);
    }
    QString evaluation;
    // Here -1 means the template has no evaluation, 0 that its text is neither known word, 1
    // absolute and 2 relative. " relative " is trimmed and gives 2.
    int media = -1;
    if (chosen->getValue(QStringLiteral("VLTEvaluation"), evaluation)) {
        evaluation = evaluation.trimmed();
        media = evaluation == QLatin1String("absolute") ? 1 : evaluation == QLatin1String("relative") ? 2 : 0;
    }
    // Blue marks a media choice that the template prescribes; with -1 or 0 both buttons turn black
    // again.
    const QString colour = media > 0 ? QStringLiteral("color: blue;") : QStringLiteral("color: black;");
    ui->radioMediaAbsolute->setStyleSheet(colour);
    ui->radioMediaRelative->setStyleSheet(colour);
    if (media == 1)
        ui->radioMediaAbsolute->setChecked(true);
    else if (media == 2)
        ui->radioMediaRelative->setChecked(true);
    // An unknown word is still stored as "0", whereas a template without the value leaves the
    // job's media type alone.
    if (media >= 0 && job)
        job->setValue(MediaTypeKey, QString::number(media));

    // Serves as the default set name when the template names none.
    QString toleranceName = QStringLiteral("T3_wide");
    chosen->getValue(QStringLiteral("VLTTolerance"), toleranceName);
    if (job)
        job->setValue(SettingsFileKey, TolerancesWord + QLatin1Char('/') + toleranceName + QStringLiteral(".xml"));
    reference->loadFromTemplate();
}
