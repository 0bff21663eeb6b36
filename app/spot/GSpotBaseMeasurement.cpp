/*
 * Keeps the spots of a job as owned records and shows one patch item per record in a flow layout,
 * with the spectra of the selected and the reference spot in a diagram. The items hold bare
 * pointers, so items have to be deleted before the records they show. enterStep loads the stored
 * list the first time and afterwards rebuilds the items from the records in memory. Item signals
 * drive the reference, the delta E and deletion. Appending and deleting end in listChanged, which
 * carries the count to the target and sets the job's unsaved mark.
 */
#include "spot/GSpotBaseMeasurement.h"

#include "evaluation/HandTypedSpot.h"
#include "evaluation/SpotListExports.h"
#include "spot/PatchItem.h"
#include "spot/ReplacedExportFiles.h"
#include "spot/SpotReference.h"
#include "spot/SpotTexts.h"

#include "ui_AddSpotColor.h"

#include "wizard/DiagramOfSpectra.h"
#include "wizard/GBaseWizard.h"
#include "wizard/JobColourConditions.h"

#include "evaluation/TargetUtil.h"
#include "evaluationcore/ColourDifference.h"

#include "jobs/GJobsManager.h"
#include "jobs/Job.h"

#include "analyzer/FlowLayout.h"

#include "foundation/PromptService.h"
#include "foundation/RecordText.h"
#include "foundation/TypedNumber.h"
#include "foundation/Utils.h"

#include "kandrel/settings.h"
#include "kandrel/target.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QScrollBar>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

namespace {

// Curve 0 of the diagram is the selected spot in blue; curve 1, present while a reference is set,
// is the reference spot in red.
const QColor kSelectedCurve(0, 0, 255, 255);
const QColor kReferenceCurve(255, 0, 0, 255);


} // namespace

// The record comes from Job::allocateTarget, so it goes back through Job::freeTarget and not
// through plain delete.
void GSpotBaseMeasurement::TargetDeleter::operator()(ZudiruvTarget* record) const
{
    Job::freeTarget(record);
}

GSpotBaseMeasurement::GSpotBaseMeasurement(const QString& title, GBaseWizard* wizard)
    : GBaseStep(title, wizard)
{
    ui.setupUi(this);
    flow = new FlowLayout(-1);
    ui.scrollAreaPatchesContent->setLayout(flow);
    // CurrentValue takes a hidden delta E label as the sign that no reference is set, so the
    // labels have to start hidden.
    ui.labelDeltaE->hide();
    ui.labelDeltaEValue->hide();
    ui.labelToleranceValue->hide();
    QFont big = ui.labelDeltaE->font();
    big.setPointSize(big.pointSize() * 2);
    ui.labelDeltaE->setFont(big);
    ui.labelDeltaEValue->setFont(big);
    // At twice the size "ΔE " is wider than the form's 25 pixels and would show cut off.
    ui.labelDeltaE->setMaximumWidth(std::max(ui.labelDeltaE->maximumWidth(),
                                             QFontMetrics(big).horizontalAdvance(ui.labelDeltaE->text()) + 2));
    spectra = new SpectralDiagram(ui.scrollAreaGraphContent);

    connect(ui.pushButtonAddSpot, &QToolButton::clicked, this, &GSpotBaseMeasurement::OpenSpotColorDialog);
    connect(ui.btnCopyClipboard, &QToolButton::clicked, this, &GSpotBaseMeasurement::CopyClipboard);
    // The scroll range grows only once the layout has placed a new item, so scrolling to the end
    // hangs on the range change and not on the insertion.
    connect(ui.scrollAreaPatches->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &GSpotBaseMeasurement::NewItemAdded);
    SpotReference::clear();
}

// The members, spots among them, are destroyed before the base class deletes its child widgets, so
// leaving the items to Qt would let them outlive their records.
GSpotBaseMeasurement::~GSpotBaseMeasurement()
{
    // The items point at the records: they go first.
    ClearPatches();
}

PatchItem* GSpotBaseMeasurement::itemAt(int position) const
{
    QLayoutItem* entry = flow->itemAt(position);
    return entry ? qobject_cast<PatchItem*>(entry->widget()) : nullptr;
}

int GSpotBaseMeasurement::itemCount() const
{
    return flow->count();
}

// The mode is sent only when it differs from the session's. A job without a target changes nothing
// but the mode.
void GSpotBaseMeasurement::applyJobSession()
{
    Job* job = wizard ? wizard->job : nullptr;
    if (job && Zudiruv_Get_MeasuringMode() != job->measuringMode)
        Zudiruv_Set_MeasuringMode(job->measuringMode);
    // Readings taken here, and the files written from them, are in the job's illuminant and observer.
    if (job && job->target)
        applyJobColourConditions(*job->target);
}

void GSpotBaseMeasurement::enterStep()
{
    applyJobSession();
    Job* job = wizard ? wizard->job : nullptr;

    // Formula, tolerance and display settings are read anew on each entry, and before any item is
    // built, because addPatchItem hands the display settings to the item.
    formula = SpotTexts::deltaEFormula(job);
    tolerance = SpotTexts::deltaETolerance(job);
    ui.labelToleranceValue->setText(QCoreApplication::translate("SpotMeasurement", "Out of tolerance") + QStringLiteral(" (")
                                    + QString::number(double(tolerance), 'f', 2) + QStringLiteral(")"));
    if (job && job->target) {
        displayValues = job->target->Display_Values;
        densityStandard = job->target->Density;
    }

    spectra->clearSpectra();
    // An empty curve 0 has to exist before items are added: addPatchItem fills it only when the
    // diagram already has a curve.
    spectra->addSpectrum(kSelectedCurve, SpectralDiagram::Spectrum{});
    ui.labelCalorimetricValues->hide();

    // No target yet means the first entry. Later entries keep the list as it stands, unsaved spots
    // included.
    if (!target) {
        loadSpotList();
        return;
    }
    if (spots.empty())
        return;
    // The items are built anew so that they take up the display settings read above. The reference
    // number is 1-based: 3 marks spots[2], and 0 matches no spot.
    ClearPatches();
    const int reference = SpotTexts::readReferencePatchIndex(Utils::ReadRecordText(target->Job_Text));
    for (std::size_t i = 0; i < spots.size(); ++i)
        addPatchItem(spots[i].get(), reference == int(i) + 1);
}

void GSpotBaseMeasurement::leaveStep()
{
    Job* job = wizard ? wizard->job : nullptr;
    // Only the patch counts go back to the job's target; the spots themselves stay in this page's
    // list.
    if (target && job && job->target) {
        job->target->Patches_X = target->Patches_X;
        job->target->Patches_Y = target->Patches_Y;
        job->target->Number_of_Patches = target->Number_of_Patches;
    }
    accepted = true;
}

// The file is read into target, its rows are copied into spots and the target's rows are then
// freed, which leaves spots as the one owner of the loaded readings. listChanged has to come after
// the freeing so that the target's counts match the list.
void GSpotBaseMeasurement::loadSpotList()
{
    target.reset(Job::allocateTarget());
    clearSpotList();
    Job* job = wizard ? wizard->job : nullptr;
    if (!job)
        return;

    QString file;
    const QString outputName = job->target ? Utils::ReadRecordText(job->target->Output_File_Name) : QString();
    // A command-line run with an output name reads that name plus .bin, so out/a gives out/a.bin.
    // Otherwise the file is the job's own in the measurements folder.
    if (wizard->commandLineRun && !outputName.isEmpty()) {
        file = outputName + QStringLiteral(".bin");
    } else if (GJobsManager* manager = wizard->getJobsManager()) {
        file = manager->measurementsFolder(true) + QLatin1Char('/') + job->name + QStringLiteral(".bin");
    }

    if (file.isEmpty() || !TargetUtil::loadMeasurement(file, target.get(), false)) {
        // The settings of the job, none of its rows: the job keeps its own.
        Zudiruv_FreeTarget(target.get());
        // The assignment copies the job's pointers as well. They are nulled at once, together with
        // the allocation counts, because two records pointing at the same rows would both free
        // them.
        if (job->target) {
            *target = *job->target;
            target->Row_Table = nullptr;
            target->Heap = nullptr;
            target->Patch_Positions = nullptr;
            target->Patch_Position_Count = 0;
            target->Alloc_Columns = target->Alloc_Rows = target->Alloc_Pages = target->Alloc_Patches = 0;
        }
        return;
    }

    appendRowsOf(*target, SpotTexts::readReferencePatchIndex(Utils::ReadRecordText(target->Job_Text)));
    Zudiruv_FreeTarget(target.get());
    listChanged();
}

void GSpotBaseMeasurement::appendRowsOf(const ZudiruvTarget& record, int referenceRow)
{
    if (!record.Row_Table)
        return;
    // The smaller of the stated patches and the allocated rows over all pages is read: 50 stated
    // patches with 20 rows on 2 pages give 40. Null rows are skipped but still count for
    // referenceRow, which is a row of the file and not a place in the list.
    const int rows = std::min(record.Number_of_Patches, record.Alloc_Rows * std::max(1, record.Alloc_Pages));
    for (int i = 0; i < rows; ++i) {
        if (!record.Row_Table[i])
            continue;
        auto spot = std::make_unique<ZudiruvData>(record.Row_Table[i][0]);
        addPatchItem(appendSpot(std::move(spot)), referenceRow == i + 1);
    }
}

// The returned pointer stays valid while the list grows, because the vector moves its unique_ptrs
// and not the records.
ZudiruvData* GSpotBaseMeasurement::appendSpot(std::unique_ptr<ZudiruvData> record)
{
    spots.push_back(std::move(record));
    listChanged();
    return spots.back().get();
}

void GSpotBaseMeasurement::addPatchItem(ZudiruvData* record, bool makeReference)
{
    if (!record)
        return;
    if (record->Sample_Name[0] == '\0')
        assignDefaultName(record);
    auto* item = new PatchItem(record);
    // The connections are made before initDisplay and setChecked, so that whatever these make the
    // item emit already reaches the page.
    connect(item, &PatchItem::deltaSet, this, &GSpotBaseMeasurement::DeltaSet);
    connect(item, &PatchItem::deltaUnset, this, &GSpotBaseMeasurement::DeltaUnset);
    connect(this, &GSpotBaseMeasurement::unsetDeltas, item, &PatchItem::deltaReset);
    connect(item, &PatchItem::currentValue, this, &GSpotBaseMeasurement::CurrentValue);
    connect(item, &PatchItem::deletePressed, this, &GSpotBaseMeasurement::DeletePatch);
    connect(item, &PatchItem::spotNameChanged, this, &GSpotBaseMeasurement::spotMeasurementListEdited);
    flow->addWidget(item);
    item->initDisplay(displayValues, densityStandard, makeReference);
    item->setChecked(true);
    // showSpotSpectrum finds only records that are in spots, and OpenSpotColorDialog appends its
    // record after this call, so curve 0 is set straight from the record.
    if (spectra->spectrumCount() >= 1)
        spectra->setSpectrum(0, *record);
    spectra->update();
}

void GSpotBaseMeasurement::showSpotSpectrum(PatchItem* item, int curve)
{
    if (!item || flow->indexOf(item) < 0 || !spectra)
        return;
    // The record is looked up in the list before it is read, so an item whose record is not listed
    // changes nothing.
    const auto found = std::find_if(spots.begin(), spots.end(),
                                    [&](const auto& record) { return record.get() == item->spotRecord(); });
    if (found == spots.end())
        return;
    if (curve < spectra->spectrumCount()) {
        spectra->setSpectrum(curve, **found);
    } else {
        SpectralDiagram::Spectrum values;
        std::copy(std::begin((*found)->Spectrum), std::end((*found)->Spectrum), values.begin());
        spectra->addSpectrum(kSelectedCurve, values);
    }
    spectra->update();
}

void GSpotBaseMeasurement::DeltaSet(PatchItem* item)
{
    ui.labelDeltaE->show();
    ui.labelDeltaEValue->show();
    ui.labelToleranceValue->hide();
    referenceIndex = flow->indexOf(item);
    emit unsetDeltas();
    // Curve 1 is added empty first so that showSpotSpectrum finds it and keeps its red. Without
    // this it would append the curve itself, in the blue of the selection.
    if (spectra->spectrumCount() == 1)
        spectra->addSpectrum(kReferenceCurve, SpectralDiagram::Spectrum{});
    showSpotSpectrum(item, 1);
}

void GSpotBaseMeasurement::DeltaUnset()
{
    ui.labelDeltaE->hide();
    ui.labelDeltaEValue->hide();
    ui.labelToleranceValue->hide();
    referenceIndex = -1;
    emit unsetDeltas();
    spectra->removeSpectrum(1);
    spectra->update();
}

// The spectrum follows the selection even without a reference; the delta E also needs the label
// that DeltaSet shows and a Lab value.
void GSpotBaseMeasurement::CurrentValue(PatchItem* item, double* lab)
{
    showSpotSpectrum(item, 0);
    if (ui.labelDeltaE->isHidden() || !lab)
        return;
    const double d = deltaE(formula, lab, SpotReference::spotReferenceLab.data());
    ui.labelDeltaEValue->setText(QString::number(d, 'f', 2));
    // The two values as shown are compared: a tolerance typed as 2.1 is 2.0999999 as a float, and
    // a delta E shown as 2.10 must not be out of a tolerance shown as 2.10.
    const double shown = QString::number(d, 'f', 2).toDouble();
    const double limit = QString::number(double(tolerance), 'f', 2).toDouble();
    // A delta E of 2.104 against a tolerance of 2.1 compares 2.10 with 2.10 and passes; 2.106
    // compares 2.11 with 2.10 and is marked.
    ui.labelToleranceValue->setVisible(shown > limit);
}

double GSpotBaseMeasurement::deltaE(int formula, const double* selected, const double* reference)
{
    return colourDifference(formula, LabValue{selected[0], selected[1], selected[2]},
                            LabValue{reference[0], reference[1], reference[2]});
}

void GSpotBaseMeasurement::DeletePatch(PatchItem* item)
{
    const int p = item ? flow->indexOf(item) : -1;
    if (p != -1) {
        // takeAt hands over the layout's entry, and deleting that leaves the widget alive, which
        // is still needed below.
        delete flow->takeAt(p);
        const ZudiruvData* record = item->spotRecord();
        // From here the item points at a freed record, so it is cut off from the page before
        // DeltaUnset can emit unsetDeltas to it.
        spots.erase(std::remove_if(spots.begin(), spots.end(), [&](const auto& r) { return r.get() == record; }),
                    spots.end());
        // The item is inside its own signal: it leaves the list now and is deleted afterwards.
        disconnect(item, nullptr, this, nullptr);
        disconnect(this, nullptr, item, nullptr);
        item->hide();
        item->setParent(nullptr);
        item->deleteLater();

        // Deleting the reference ends the comparison, and DeltaUnset sets the index to -1, so the
        // decrement below does not apply as well. When an earlier item goes, the reference moves
        // up: deleting place 1 with the reference at 3 makes it 2.
        if (p == referenceIndex) {
            SpotReference::clear();
            DeltaUnset();
        }
        if (p < referenceIndex)
            --referenceIndex;

        if (flow->count() == 0) {
            spectra->removeSpectrum(0);
            spectra->update();
        } else {
            // The item that moved into the freed place is selected, or the new last one: of five
            // items, deleting place 4 selects place 3.
            PatchItem* next = itemAt(std::min(p, flow->count() - 1));
            next->setChecked(true);
            showSpotSpectrum(next, 0);
        }
    }
    listChanged();
}

// The mark follows whether the list holds anything, so deleting the last spot clears it.
void GSpotBaseMeasurement::spotMeasurementListEdited()
{
    if (wizard && wizard->job)
        wizard->job->spotMeasurementsPending = !spots.empty();
}

void GSpotBaseMeasurement::listChanged()
{
    if (target) {
        target->Number_of_Patches = int(spots.size());
        target->Patches_Y = int(spots.size());
    }
    spotMeasurementListEdited();
}

// A layout entry does not own its widget, so both are deleted. The records stay, which is what
// lets enterStep build new items for them.
void GSpotBaseMeasurement::ClearPatches()
{
    while (QLayoutItem* entry = flow->takeAt(0)) {
        delete entry->widget();
        delete entry;
    }
}

// Where items are on show, ClearPatches has to run first, since they point at these records.
void GSpotBaseMeasurement::clearSpotList()
{
    spots.clear();
    if (wizard && wizard->job)
        wizard->job->spotMeasurementsPending = false;
}

// With Sample_1 and Sample_3 in the list, a search from 1 gives Sample_2. The comparison never
// goes past the size of the name field, and the loop ends because a finite list cannot take up all
// numbers.
QString GSpotBaseMeasurement::nextFreeSampleName(int first) const
{
    for (int k = first;; ++k) {
        const QByteArray candidate = QByteArray("Sample_") + QByteArray::number(k);
        const bool taken = std::any_of(spots.begin(), spots.end(), [&](const auto& record) {
            return qstrncmp(record->Sample_Name, candidate.constData(), sizeof record->Sample_Name) == 0;
        });
        if (!taken)
            return QString::fromLatin1(candidate);
    }
}

void GSpotBaseMeasurement::assignDefaultName(ZudiruvData* record) const
{
    if (record && record->Sample_Name[0] == '\0')
        SpotTexts::setName(*record, nextFreeSampleName(1));
}

void GSpotBaseMeasurement::NewItemAdded(int, int maximum)
{
    ui.scrollAreaPatches->verticalScrollBar()->setValue(maximum);
}

void GSpotBaseMeasurement::CopyClipboard()
{
    QString text;
    for (const auto& record : spots)
        text += SpotTexts::clipboardLine(SpotTexts::name(*record), record->Lab_L, record->Lab_a, record->Lab_b,
                                         SpotTexts::measuringTime(record->Measure_Time))
            + QLatin1Char('\n');
    QGuiApplication::clipboard()->setText(text);
}

void GSpotBaseMeasurement::OpenSpotColorDialog()
{
    // Cancelling the dialog returns before the record reaches the list, and the unique_ptr then
    // frees it.
    auto record = std::make_unique<ZudiruvData>();
    record->Measured = 1;
    SpotTexts::setName(*record, nextFreeSampleName(1));
    record->Measure_Time = std::int32_t(QDateTime::currentSecsSinceEpoch());

    QDialog dialog(nullptr, Qt::WindowTitleHint);
    Ui::AddSpotColor form;
    form.setupUi(&dialog);
    form.lineEditName->setText(SpotTexts::name(*record));
    for (QLineEdit* field : {form.lineEdit_L, form.lineEdit_a, form.lineEdit_b})
        field->setText(numberLocale().toString(0.0, 'f', 1));
    // Numbers in the desktop's number format (or the C form); anything else is refused and the dialog shown
    // again with what was typed. Values beyond the L*a*b* ranges are clamped.
    double lab[3] = {0.0, 0.0, 0.0};
    // The same dialog is run again after a bad number, which keeps the typed text. Setting typed
    // to false also ends the field loop, so each round warns about one field only.
    for (bool typed = false; !typed;) {
        if (PromptService::exec(dialog) != QDialog::Accepted)
            return;
        typed = true;
        const QLineEdit* fields[] = {form.lineEdit_L, form.lineEdit_a, form.lineEdit_b};
        for (int k = 0; k < 3 && typed; ++k) {
            const std::optional<double> value = typedNumber(fields[k]->text());
            if (!value) {
                PromptService::warning(this, tr("Add Spot Color"), notANumberText(fields[k]->text()));
                typed = false;
                continue;
            }
            // 120 typed for L* becomes 100, and -140 for a* becomes -127.
            lab[k] = k == 0 ? std::clamp(*value, 0.0, 100.0) : std::clamp(*value, -127.0, 127.0);
        }
    }
    const Job* job = wizard ? wizard->job : nullptr;
    // The job's illuminant and observer come first, then those of the spot target, then the codes
    // 3 and 0.
    const ZudiruvTarget* settings = job && job->target ? job->target : target.get();
    HandTypedSpot::setLab(*record, lab[0], lab[1], lab[2], settings ? settings->Illuminant : 3,
                          settings ? settings->Observer : 0);
    const QString typedName = form.lineEditName->text();
    if (!SpotTexts::setName(*record, typedName))
        PromptService::information(this, tr("Add Spot Color"), SpotTexts::shortenedNameText(typedName, *record));
    if (record->Sample_Name[0] == '\0')
        SpotTexts::setName(*record, nextFreeSampleName(1));
    ZudiruvData* spot = record.get();
    addPatchItem(spot, false);
    appendSpot(std::move(record));
}

bool GSpotBaseMeasurement::saveSpotExports(const QString& folder, const QString& name, const QString& extension)
{
    if (!target)
        return false;
    const QString plain = folder + QLatin1Char('/') + name;
    QString dated = plain;
    // The dated name takes the time of the last row's first patch; without rows it stays equal to
    // the plain name.
    const int rows = target->Row_Table ? target->Patches_Y : 0;
    if (rows > 0 && target->Row_Table[rows - 1])
        dated += QLatin1Char('-') + SpotTexts::exportTimeStamp(target->Row_Table[rows - 1][0].Measure_Time);

    // Both names are checked before anything is written: a cut name would write somewhere else.
    ZudiruvTarget probe{};
    const char* tooLong = nullptr;
    std::size_t capacity = 0;
    if (!Utils::WriteRecordText(probe.Output_File_Name, dated) || !Utils::WriteRecordText(probe.Output_File_Name, plain)) {
        tooLong = "Output_File_Name";
        capacity = sizeof probe.Output_File_Name;
    } else if (!Utils::WriteRecordText(probe.Output_File_Name_Ext, extension)) {
        tooLong = "Output_File_Name_Ext";
        capacity = sizeof probe.Output_File_Name_Ext;
    }
    if (tooLong) {
        PromptService::warning(this, tr("Spot measurement"),
                               Utils::RecordTextTooLong(tooLong, capacity) + QLatin1Char('\n') + tr("Nothing was exported."));
        return false;
    }

    // The headers name the conditions the spots were computed in: the job's.
    if (const Job* job = wizard ? wizard->job : nullptr; job && job->target) {
        target->Illuminant = job->target->Illuminant;
        target->Observer = job->target->Observer;
    }
    applyJobColourConditions(*target);
    Utils::WriteRecordText(target->Output_File_Name_Ext, extension);
    // Each name ends up holding this save's files alone.
    const auto saveUnder = [&](const QString& stem) {
        ReplacedExportFiles earlier(stem, extension);
        Utils::WriteRecordText(target->Output_File_Name, stem);
        const bool saved = SpotListExports::save(folder, name, extension, *target);
        // commit is reached only after a successful save; otherwise the guard goes out of scope
        // uncommitted.
        if (saved)
            earlier.commit();
        return saved;
    };
    // Both saves run before their results are joined, so a failure under the plain name does not
    // skip the dated one. The dated name comes last and is what Output_File_Name holds afterwards.
    const bool first = saveUnder(plain);
    const bool second = saveUnder(dated);
    return first && second;
}
