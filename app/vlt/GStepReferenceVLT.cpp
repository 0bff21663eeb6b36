/*
 * Decides which reference a job's measurements are compared with, and keeps the choice in the job
 * as a type (1 chart, 2 measurement, 3 custom file) and a file name. Entering the step fills the
 * form from these two values and tests whether the chart's own reference has Lab data. Leaving it
 * either makes a new choice, with its data copied into the references folder, or checks the stored
 * one. Which of the two happens depends on whether the new-reference widget is shown. The step
 * counts as accepted only when that path runs to its end without a warning.
 */
#include "vlt/GStepReferenceVLT.h"

#include "ui_VLTStep_ToleranceSets.h"

#include "jobs/JobProperty.h"

#include "evaluation/ColourFileFailure.h"
#include "evaluationcore/ReferenceFile.h"
#include "foundation/PromptService.h"
#include "foundation/RecordText.h"
#include "foundation/ReservedFileName.h"
#include "foundation/Utils.h"
#include "jobs/ChartTemplate.h"
#include "jobs/GJobsManager.h"
#include "jobs/Job.h"
#include "wizard/GBaseWizard.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

namespace {

const QString ReferenceFileKey = QStringLiteral("VLTReferenceFile");
const QString ReferenceTypeKey = QStringLiteral("ReferenceType");
const QString VltReferencesWord = QStringLiteral("VLTReferences");
const QString ReferencesWord = QStringLiteral("References");

std::string localPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// `path` with a leading `word` standing for `folder`; a path that then leaves the folder gives
// empty, so that a stored name cannot reach outside it.
QString resolveInside(const QString& path, const QString& word, const QString& folder)
{
    // A path without the leading word is returned unchanged, so full paths picked by the user pass
    // through here as they are.
    if (!path.startsWith(word))
        return path;
    const QString resolved = QDir::cleanPath(folder + QLatin1Char('/') + path.mid(word.size()));
    const QString root = QDir::cleanPath(folder);
    // The slash after the root matters: without it a neighbour such as "/a/References2" would pass
    // for "/a/References". With that root, "References/../x.txt" is cleaned to "/a/x.txt" and
    // gives empty, and the bare word gives empty too, since it names the folder itself.
    return resolved.startsWith(root + QLatin1Char('/')) ? resolved : QString();
}

// The file of `folder` named `name` in any case, as a case-insensitive file system finds it.
QString findIgnoringCase(const QString& folder, const QString& name)
{
    // The returned path carries the spelling found on disk, not the one asked for, so it also
    // opens where file names are case-sensitive.
    if (name.isEmpty() || !Utils::IsValidFileName(name))
        return {};
    for (const QString& entry : QDir(folder).entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder + QLatin1Char('/') + entry;
    return {};
}

// Builds the text by which adaptFromCrpc pairs patches. Rounding to four decimals lets values such
// as 40 and 40.00001 meet as "40.0000", where comparing the floating-point numbers directly would
// fail. The tabs keep neighbouring values apart.
QString cmykKey(const ReferenceFileSet& set)
{
    return QStringLiteral("%1\t%2\t%3\t%4")
        .arg(set.cyan, 0, 'f', 4)
        .arg(set.magenta, 0, 'f', 4)
        .arg(set.yellow, 0, 'f', 4)
        .arg(set.black, 0, 'f', 4);
}

// A private folder for the adapted reference; removed with everything in it when it goes.
class TemporaryReference {
public:
    TemporaryReference()
        : folder(Utils::GetTempFolder())
    {
    }
    ~TemporaryReference()
    {
        if (!folder.isEmpty())
            QDir(folder).removeRecursively();
    }
    // An empty path means that no temporary folder was obtained; chooseNewReference tests for it
    // before writing.
    QString path() const { return folder.isEmpty() ? QString() : folder + QStringLiteral("/reference.txt"); }

private:
    QString folder;
};

} // namespace

// The form belongs to the tolerance-sets page and is kept as a plain pointer that is not deleted
// here, so it must outlive this step.
GStepReferenceVLT::GStepReferenceVLT(const QString& title, GBaseWizard* wizard, Ui::VLTStep_ToleranceSets* form)
    : GBaseStep(title, wizard)
    , ui(form)
    , chartReference(std::make_unique<ReferenceFile>())
{
    connect(ui->pushButtonMeasurementBrowse, &QAbstractButton::clicked, this, &GStepReferenceVLT::OnBrowseReference);
    for (QAbstractButton* radio : {static_cast<QAbstractButton*>(ui->radioButtonUseChartRef), static_cast<QAbstractButton*>(ui->radioButtonUseCurrentMeas),
             static_cast<QAbstractButton*>(ui->radioButtonUseLoadMeasurement), static_cast<QAbstractButton*>(ui->radioButtonAdaptCRPC)})
        connect(radio, &QAbstractButton::clicked, this, &GStepReferenceVLT::OnUseReference);
    connect(ui->buttonSetNewReference, &QAbstractButton::clicked, this, &GStepReferenceVLT::ChangeReferenceInformation);
}

// Defined here rather than in the header because the unique_ptr needs the complete ReferenceFile
// type to delete it.
GStepReferenceVLT::~GStepReferenceVLT() = default;

QString GStepReferenceVLT::vltReferencesFolder() const
{
    GJobsManager* manager = wizard ? wizard->getJobsManager() : nullptr;
    return manager ? manager->vltReferencesFolder(true) : Utils::GetVltReferencesFolder();
}

void GStepReferenceVLT::warn(const QString& text)
{
    reportRunFailure(wizard, nullptr, tr("VLT wizard"), text, false);
}

// Gives empty when there is no job or chart target, or when the recorded name leads out of the
// references folder. Callers have to test for empty before loading.
QString GStepReferenceVLT::chartReferencePath() const
{
    const Job* job = wizard ? wizard->job : nullptr;
    if (!job || !job->target)
        return {};
    const QString name = Utils::ReadRecordText(job->target->Reference_File_Name);
    return resolveInside(name, ReferencesWord, Utils::GetReferencesFolder(Utils::VltKind));
}

void GStepReferenceVLT::enterStep()
{
    // Coming back from a later page leaves the form untouched, so the choices already made there
    // survive.
    if (!wizard || wizard->lastMoveBackward)
        return;
    const Job* job = wizard->job;
    // For a selected job, or without a host, the stored reference is shown and the selection part
    // starts hidden. Otherwise the selection part is open at once, which makes leaveStep demand a
    // new choice.
    const bool informationView = wizard->jobSelected || !wizard->host();
    ui->widgetReferenceInf->setVisible(informationView);
    ui->widgetReferenceSet->setVisible(!informationView);
    if (informationView) {
        fillMeasurementList();
        ui->labelReferenceName->setText(jobProperty(job, ReferenceFileKey));
        ui->labelReferenceName->setToolTip(jobProperty(job, ReferenceFileKey));
    } else {
        ui->cbxMeasList->hide();
        ui->cbxMeasList->clear();
        ui->cbxMeasList->addItem(QStringLiteral("<Current measure>"));
        ui->cbxMeasList->setCurrentIndex(0);
    }
    // Has to run before the radio buttons are set, since the chart case below reads the flag it
    // updates.
    checkChartReference();
    ui->radioButtonUseChartRef->setEnabled(chartReferenceUsable);

    if (informationView) {
        ui->radioButtonUseCurrentMeas->setText(tr("Use a measurement:"));
        const int stored = jobProperty(job, ReferenceTypeKey).toInt();
        // A missing or unreadable type converts to 0 and becomes 2, the measurement reference. A
        // value above 3 ends in the default case and is set to 2 as well.
        referenceType = stored > 0 ? stored : 2;
        switch (referenceType) {
        case 1:
            ui->labelReferenceType->setText(tr("Chart reference"));
            (chartReferenceUsable ? ui->radioButtonUseChartRef : ui->radioButtonUseCurrentMeas)->setChecked(true);
            break;
        case 2:
            ui->labelReferenceType->setText(tr("Measurement Reference"));
            ui->radioButtonUseCurrentMeas->setChecked(true);
            break;
        case 3: {
            ui->labelReferenceType->setText(tr("Custom reference"));
            ui->radioButtonUseLoadMeasurement->setChecked(true);
            // setChecked does not emit clicked, so OnUseReference does not run and the file
            // controls are enabled by hand.
            ui->pushButtonMeasurementBrowse->setEnabled(true);
            ui->lineEditMeasurement->setEnabled(true);
            const QString stored = jobProperty(job, ReferenceFileKey);
            // Turns the stored form into a full path for display: "VLTReferences/X-1.txt" becomes
            // the references folder followed by "/X-1.txt".
            ui->lineEditMeasurement->setText(stored.startsWith(VltReferencesWord)
                    ? vltReferencesFolder() + stored.mid(VltReferencesWord.size())
                    : stored);
            break;
        }
        default:
            referenceType = 2;
            ui->radioButtonUseCurrentMeas->setChecked(true);
        }
    } else if (jobProperty(job, ReferenceFileKey).isEmpty()) {
        ui->radioButtonUseCurrentMeas->setText(tr("Use first measurement"));
        ui->radioButtonUseCurrentMeas->setChecked(true);
    }
}

// Resets the result first, so that a missing, unreadable or Lab-less file leaves the chart
// reference unusable instead of keeping the answer for an earlier job.
void GStepReferenceVLT::checkChartReference()
{
    chartReference = std::make_unique<ReferenceFile>();
    chartReferenceUsable = false;
    const QString path = chartReferencePath();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    if (chartReference->load(localPath(path)) && chartReference->hasLab) {
        qDebug("Lab data is present in reference file");
        chartReferenceUsable = true;
    }
}

void GStepReferenceVLT::fillMeasurementList()
{
    ui->cbxMeasList->clear();
    // chooseNewReference recognises both placeholders by their exact text, so they are not
    // translated and must be changed in both places together.
    ui->cbxMeasList->addItem(wizard && wizard->host() ? QStringLiteral("<Current measure>") : QStringLiteral("<Next measure>"));
    QStringList files;
    if (wizard)
        wizard->getJobMeasurementFiles(&files);
    for (const QString& line : std::as_const(files)) {
        // Each line is split at its first bar: "X|12" gives the entry "X" with 12 as its data.
        // Lines without a bar are skipped.
        const qsizetype bar = line.indexOf(QLatin1Char('|'));
        if (bar < 0)
            continue;
        ui->cbxMeasList->addItem(line.left(bar), line.mid(bar + 1).toLongLong());
    }
}

void GStepReferenceVLT::OnUseReference()
{
    const bool ownFile = ui->radioButtonUseLoadMeasurement->isChecked() || ui->radioButtonAdaptCRPC->isChecked();
    ui->pushButtonMeasurementBrowse->setEnabled(ownFile);
    ui->lineEditMeasurement->setEnabled(ownFile);
}

void GStepReferenceVLT::OnBrowseReference()
{
    const QString filter = ui->radioButtonAdaptCRPC->isChecked() ? tr("CRPC (*.ref *.txt);;All files (*.*)")
                                                                  : tr("REF (*.ref);;TXT (*.txt);;CIE (*.cie);;All files (*.*)");
    ui->lineEditMeasurement->setText(PromptService::getOpenFileName(
        {nullptr, tr("Load reference file ..."), vltReferencesFolder(), filter, PromptService::FileDialog::Open}));
}

void GStepReferenceVLT::ChangeReferenceInformation()
{
    // Hiding the part again is what cancels: the entries stay in the form, but leaveStep then
    // checks the stored reference instead of reading them. isVisibleTo asks about the widget's own
    // state within the group box, even while the page itself is not on screen.
    const bool show = !ui->widgetReferenceSet->isVisibleTo(ui->groupBox);
    ui->widgetReferenceSet->setVisible(show);
    ui->buttonSetNewReference->setText(show ? tr("Cancel new reference") : tr("Set new reference"));
}

void GStepReferenceVLT::loadFromTemplate()
{
    QString value;
    if (!wizard || !wizard->jobTemplate || !wizard->jobTemplate->getValue(ReferenceFileKey, value))
        return;
    ui->radioButtonUseLoadMeasurement->setChecked(true);
    ui->radioButtonUseLoadMeasurement->setStyleSheet(QStringLiteral("color: blue;"));
    // Called directly because checking the button from code emits no clicked signal, and the file
    // field would otherwise keep its former enabled state.
    OnUseReference();
    ui->lineEditMeasurement->setText(value);
    if (wizard->job) {
        wizard->job->setValue(ReferenceFileKey, value);
        wizard->job->setValue(ReferenceTypeKey, QStringLiteral("3"));
    }
}

void GStepReferenceVLT::leaveStep()
{
    // Refused until proven otherwise: each early return in the two functions below that follows a
    // warning relies on this value.
    accepted = false;
    if (!wizard || !wizard->job)
        return;
    if (ui->widgetReferenceSet->isVisibleTo(ui->groupBox))
        chooseNewReference();
    else
        checkExistingReference();
}

QString GStepReferenceVLT::copyNumbered(const QString& source, const QString& baseOf)
{
    const QString folder = vltReferencesFolder();
    // Numbered after the whole name, before a text export's own suffix: "X.lab.txt" becomes "X-1.lab.txt",
    // "Ref.v2.txt" "Ref.v2-1.txt".
    const QFileInfo named(baseOf);
    const Utils::OutputFileName split = Utils::SplitOutputFileName(named.fileName(), named.suffix());
    const QString target = Utils::GetNextNumberedFileName(folder, split.name, split.extension);
    // QFile::copy does not overwrite, so an existing file of the target name makes the copy fail
    // rather than replacing a reference that another job may use.
    if (target.isEmpty() || !QFile::copy(source, folder + QLatin1Char('/') + target))
        return {};
    return VltReferencesWord + QLatin1Char('/') + target;
}

// Deletes the file that a job's former reference named, provided that it passes every test below;
// otherwise it silently keeps it.
void GStepReferenceVLT::removeOldReference(const QString& oldReference)
{
    // Only a numbered copy of our own, inside the references folder, that no other job names.
    const QString folder = QDir(vltReferencesFolder()).canonicalPath();
    const QString path = resolveInside(oldReference, VltReferencesWord, vltReferencesFolder());
    const QFileInfo info(path);
    // Canonical paths resolve symbolic links, and a missing file has an empty one. The folder must
    // therefore be non-empty as well, or two empty paths would count as equal. Files in subfolders
    // are kept, and so is "X.lab.txt", while "X-1.lab.txt" matches the pattern.
    if (path.isEmpty() || folder.isEmpty() || info.canonicalPath() != folder
        || !QRegularExpression(QStringLiteral("^.+-[0-9]+\\.")).match(info.fileName()).hasMatch())
        return;
    // Jobs are told apart by name, and the stored texts must be identical for a file to count as
    // shared. The current job is passed over because its record still holds the old reference at
    // this point.
    if (GJobsManager* manager = wizard->getJobsManager())
        for (const Job* other : std::as_const(manager->jobs))
            if (other && other->name != wizard->job->name && jobProperty(other, ReferenceFileKey) == oldReference)
                return;
    QFile::remove(info.canonicalFilePath());
}

void GStepReferenceVLT::chooseNewReference()
{
    Job* job = wizard->job;
    const QString oldReference = jobProperty(job, ReferenceFileKey);
    // Read before the new type is written below, because the chart branch needs to know what the
    // job used before.
    const int oldType = std::max(0, jobProperty(job, ReferenceTypeKey).toInt());
    const QString chartName = job->target ? Utils::ReadRecordText(job->target->Reference_File_Name) : QString();

    int type = 0;
    QString name;
    if (ui->radioButtonUseChartRef->isChecked()) {
        type = 1;
        if (!chartName.startsWith(ReferencesWord)) {
            warn(tr("Chart does not contain a valid reference."));
            return;
        }
        // Keeps the slash: "References/x.ref" leaves "/x.ref", and the word is put in front again
        // when the source is resolved.
        name = chartName.mid(ReferencesWord.size());
    } else if (ui->radioButtonUseCurrentMeas->isChecked()) {
        type = 2;
        name = ui->cbxMeasList->currentText();
        // The list shows names without their ending, so entry "X" stands for the Lab export
        // "X.lab.txt" in the measurements folder.
        if (name != QLatin1String("<Current measure>") && name != QLatin1String("<Next measure>"))
            name += QStringLiteral(".lab.txt");
    } else if (ui->radioButtonUseLoadMeasurement->isChecked() || ui->radioButtonAdaptCRPC->isChecked()) {
        type = 3;
        name = ui->lineEditMeasurement->text();
    } else {
        warn(tr("The reference information is not set."));
        return;
    }
    job->setValue(ReferenceTypeKey, QString::number(type));

    if (type == 1) {
        Utils::EnsureFolder(Utils::GetVltFolder(), ReferencesWord);
        const QString source = resolveInside(ReferencesWord + name, ReferencesWord, Utils::GetVltFolder() + QLatin1Char('/') + ReferencesWord);
        if (source.isEmpty() || !QFileInfo(source).isFile()) {
            warn(tr("Chart reference file does not exist."));
            return;
        }
        // A job that already used the chart reference keeps its copy; copying again would add
        // another numbered file each time the choice is repeated.
        if (oldType == 1) {
            name = oldReference;
        } else {
            name = copyNumbered(source, QFileInfo(source).fileName());
            if (name.isEmpty()) {
                warn(tr("Chart reference file could not be copied to VLT references folder."));
                return;
            }
        }
    } else if (type == 2) {
        // A placeholder stores an empty file name. Together with type 2 this is the one
        // combination that checkExistingReference accepts without a file.
        if (name == QLatin1String("<Current measure>") || name == QLatin1String("<Next measure>")) {
            name.clear();
        } else {
            GJobsManager* manager = wizard->getJobsManager();
            const QString source = manager ? findIgnoringCase(manager->measurementsFolder(true), name) : QString();
            if (source.isEmpty()) {
                warn(tr("Measurement lab file does not exist."));
                return;
            }
            name = copyNumbered(source, name);
            if (name.isEmpty()) {
                warn(tr("Measurement lab file could not be copied to VLT references folder."));
                return;
            }
            // The old copy goes only after the new one has been made, so a failed copy leaves the
            // former file in place.
            if (!oldReference.isEmpty())
                removeOldReference(oldReference);
        }
    } else {
        const QString chartPath = chartReferencePath();
        // The field may hold the stored form as well as a full path, since loadFromTemplate enters
        // the template's value unchanged.
        const QString customPath = name.startsWith(VltReferencesWord)
            ? resolveInside(name, VltReferencesWord, Utils::GetVltReferencesFolder())
            : name;
        if (customPath.isEmpty() || !QFileInfo(customPath).isFile()) {
            warn(tr("Reference file does not exist."));
            return;
        }
        // Must stay alive until copyNumbered has read the file, because its destructor deletes the
        // folder.
        const TemporaryReference temporary;
        const bool adapted = !temporary.path().isEmpty()
            && (ui->radioButtonUseLoadMeasurement->isChecked() ? loadReferenceFile(chartPath, customPath, temporary.path())
                                                               : adaptFromCrpc(chartPath, customPath, temporary.path()));
        if (!adapted) {
            warn(tr("Loaded reference could not be adapted to original reference."));
            return;
        }
        // Numbered after the user's file, not after the temporary one, so that the stored name
        // still tells where the data came from.
        name = copyNumbered(temporary.path(), QFileInfo(customPath).fileName());
        if (name.isEmpty()) {
            warn(tr("Reference file could not be copied to VLT references folder."));
            return;
        }
    }
    job->setValue(ReferenceFileKey, name);
    accepted = true;
}

bool GStepReferenceVLT::loadReferenceFile(const QString& chartReferencePath, const QString& customPath, const QString& temporaryPath)
{
    ReferenceFile chart, custom;
    if (!chart.load(localPath(chartReferencePath)))
        return false;
    // More sets than the chart has are allowed, fewer are not: for a chart of 96 sets, a file of
    // 100 passes and one of 95 is refused. Only the counts are compared, not the CMYK values.
    if (!custom.load(localPath(customPath)) || !custom.hasLab || custom.sets.size() < chart.sets.size())
        return false;
    return custom.saveCGATS(localPath(temporaryPath));
}

bool GStepReferenceVLT::adaptFromCrpc(const QString& chartReferencePath, const QString& crpcPath, const QString& temporaryPath)
{
    ReferenceFile chart, crpc;
    if (!chart.load(localPath(chartReferencePath)))
        return false;
    crpc.load(localPath(crpcPath));
    // The map borrows pointers into crpc, which must therefore outlive it. Where several sets
    // share the same CMYK key, insert replaces the earlier one and the last set counts.
    QMap<QString, const ReferenceFileSet*> byCmyk;
    for (const auto& set : crpc.sets)
        if (set)
            byCmyk.insert(cmykKey(*set), set.get());
    for (const auto& set : chart.sets) {
        if (!set)
            continue;
        // Each chart set needs a partner, and a single one without it ends the adaptation before
        // anything is written. CRPC sets that the chart does not use are ignored. The Lab values
        // change only in the loaded copy, not in the chart's own file.
        const ReferenceFileSet* match = byCmyk.value(cmykKey(*set), nullptr);
        if (!match)
            return false;
        set->labL = match->labL;
        set->labA = match->labA;
        set->labB = match->labB;
    }
    // Set by hand because the chart file may have come without Lab data, and the values were
    // filled in above.
    chart.hasLab = true;
    return chart.saveCGATS(localPath(temporaryPath));
}

void GStepReferenceVLT::checkExistingReference()
{
    const Job* job = wizard->job;
    QString type;
    // A job that has no reference type recorded is accepted without any further check.
    if (!job->getValue(ReferenceTypeKey, type)) {
        accepted = true;
        return;
    }
    // The checks run on after a finding, and a later message replaces an earlier one. With both
    // the stored file and the chart name missing, for example, only the chart message is shown.
    QString message;
    const QString stored = jobProperty(job, ReferenceFileKey);
    // The stored name already begins with its folder word, so it is joined to the VLT folder and
    // not to the references folder.
    const QString storedPath = Utils::GetVltFolder() + QLatin1Char('/') + stored;
    if (!stored.isEmpty() && !QFileInfo::exists(storedPath))
        message = tr("The reference file '%1' does not exist. Please set a new reference.").arg(QFileInfo(storedPath).absoluteFilePath());
    if (stored.isEmpty() && type.toInt() != 2)
        message = tr("No reference file is set. Please set a new reference.");
    // Without a target the count is 0, and the empty chart name then leads to the message that no
    // chart reference is set.
    const int patches = job->target ? job->target->Number_of_Patches : 0;
    if (!stored.isEmpty()) {
        ReferenceFile reference;
        // The count is compared only for a file that loads and has at least one set; it must then
        // equal the chart's number of patches exactly.
        if (reference.load(localPath(storedPath)) && !reference.sets.empty() && int(reference.sets.size()) != patches)
            message = tr("The reference file '%1' has different numbers of patches. Please set a new reference.").arg(storedPath);
    }
    const QString chartPath = chartReferencePath();
    const QString chartName = job->target ? Utils::ReadRecordText(job->target->Reference_File_Name) : QString();
    if (chartName.isEmpty()) {
        message = tr("No chart reference file is set.");
    } else {
        ReferenceFile chart;
        if (chartPath.isEmpty() || !QFileInfo::exists(chartPath) || !chart.load(localPath(chartPath)))
            message = loadFailureMessage(
                tr("Chart reference file '%1' could not be loaded.").arg(chartPath.isEmpty() ? chartName : chartPath),
                colourFileFailure(chart.loadFailure, QFileInfo(chartPath).fileName(), chart.loadFault));
        else if (int(chart.sets.size()) != patches)
            message = tr("Chart reference file '%1' with incorrect number of sets.").arg(chartPath);
    }
    if (!message.isEmpty()) {
        warn(message);
        return;
    }
    accepted = true;
}
